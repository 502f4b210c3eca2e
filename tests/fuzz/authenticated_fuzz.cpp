// Two ways in: the input as a whole manifest, and the input as a payload that
// is genuinely signed, so that the field rules behind the signature are
// reached too. Whatever is accepted must satisfy every rule.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/signing_key.h"
#include "release/base64.h"
#include "release/manifest.h"
#include "release/url_policy.h"
#include "release/version.h"

namespace {

void checkAccepted(const std::optional<thassarin::Release>& release) {
  if (!release) return;
  const bool sound = thassarin::versionParts(release->version) && release->platform == "macos" &&
                     release->architecture == "arm64" && thassarin::allowedURL(release->url) &&
                     release->size >= 1 && release->size <= 3'999'999'999 &&
                     release->minimumLauncherVersion.value_or(0) <= thassarin::launcherVersion;
  if (!sound) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto key = thassarin::tools::SigningKey::load(THASSARIN_DEV_RELEASE_KEY);
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  checkAccepted(thassarin::authenticated(input));
  const std::string envelope = thassarin::writeEnvelope(
      {thassarin::encodeBase64(input), thassarin::encodeBase64(key.sign(input))});
  checkAccepted(thassarin::authenticated(envelope));
  return 0;
}
