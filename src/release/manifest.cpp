#include "release/manifest.h"

#include "app/settings.h"
#include "release/base64.h"
#include "release/ed25519.h"
#include "release/url.h"
#include "release/url_policy.h"
#include "release/version.h"

namespace thassarin {
namespace {

constexpr std::int64_t largestArchive = 3'999'999'999;

// Decodes one code point of well-formed UTF-8 (the JSON reader has already
// refused anything else) and advances past it.
char32_t nextCodePoint(std::string_view text, std::size_t& index) {
  const auto lead = static_cast<unsigned char>(text[index++]);
  if (lead < 0x80) return lead;
  const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
  char32_t value = lead & (0x3F >> extra);
  for (int count = 0; count < extra && index < text.size(); ++count) {
    value = (value << 6) | (static_cast<unsigned char>(text[index++]) & 0x3F);
  }
  return value;
}

bool hexDigit(char32_t c) {
  return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F') ||
         (c >= U'\uFF10' && c <= U'\uFF19') || (c >= U'\uFF21' && c <= U'\uFF26') ||
         (c >= U'\uFF41' && c <= U'\uFF46');
}

// Exactly 64 hexadecimal digits, ASCII or fullwidth. Every accepted character is
// a single code point, so walking code points gives the same answer as walking
// user-perceived characters: a digit with a combining mark fails either way.
bool digestForm(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t index = 0; index < text.size();) {
    if (!hexDigit(nextCodePoint(text, index))) return false;
    ++count;
  }
  return count == 64;
}

}  // namespace

std::optional<Release> authenticated(std::string_view manifest) {
  if (manifest.size() >= manifestSizeBound) return std::nullopt;
  const auto envelope = readEnvelope(manifest);
  if (!envelope) return std::nullopt;
  const auto payload = decodeBase64(envelope->payload);
  if (!payload) return std::nullopt;
  const auto signature = decodeBase64(envelope->signature);
  if (!signature) return std::nullopt;
  // The built-in key is decoded on every call: a malformed key refuses everything.
  const auto key = decodeBase64(trustedPublicKey);
  if (!key) return std::nullopt;
  if (!verifyEd25519(*key, *signature, *payload)) return std::nullopt;

  auto release = readRelease(*payload);
  if (!release) return std::nullopt;
  if (!versionParts(release->version)) return std::nullopt;
  if (release->platform != "macos") return std::nullopt;
  if (release->architecture != "arm64") return std::nullopt;
  if (!Url::parse(release->url)) return std::nullopt;
  if (!allowedURL(release->url)) return std::nullopt;
  if (release->size < 1 || release->size > largestArchive) return std::nullopt;
  if (!digestForm(release->sha256)) return std::nullopt;
  if (release->minimumLauncherVersion && *release->minimumLauncherVersion > launcherVersion) {
    return std::nullopt;
  }
  return release;
}

}  // namespace thassarin
