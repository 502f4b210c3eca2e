/*
 * Tests authenticated(), which takes manifest text, an envelope holding a base64 payload and
 * signature, and gives the Release only when the signature verifies and every field rule holds.
 * signedRelease writes a release and signs it with the support helpers, so each case changes one
 * thing and checks the outcome. The cases cover the envelope's form, signature failures, both
 * sides of each field rule, and a length limit on the whole manifest.
 */
#include "release/manifest.h"

#include <functional>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/settings.h"
#include "release/base64.h"
#include "support/signing.h"

namespace thassarin {
namespace {

using testing::installableRelease;
using testing::signedManifest;

// The release passes through writeRelease before signing, so the fields reach authenticated() in
// the same JSON form that it reads.
std::string signedRelease(const Release& release) { return signedManifest(writeRelease(release)); }

TEST(Authenticated, GivesTheReleaseOfAGenuineManifest) {
  const Release release = installableRelease();
  EXPECT_EQ(authenticated(signedRelease(release)), release);
}

TEST(Authenticated, IgnoresTheEnvelopesFormAndUnknownKeys) {
  // ordered_json keeps insertion order, so the rebuilt envelope is indented, puts signature before
  // payload and adds an unknown key; it must still authenticate.
  const auto envelope = nlohmann::ordered_json::parse(signedRelease(installableRelease()));
  nlohmann::ordered_json reordered;
  reordered["comment"] = 5;
  reordered["signature"] = envelope["signature"];
  reordered["payload"] = envelope["payload"];
  EXPECT_EQ(authenticated(reordered.dump(2)), installableRelease());
}

TEST(Authenticated, RefusesWhatTheKeyDidNotSign) {
  const std::string payload = writeRelease(installableRelease());
  const std::string signature = testing::developmentReleaseKey().sign(payload);
  const auto otherKey = tools::SigningKey::generate();
  const std::string other = otherKey.sign(payload);
  std::string flipped = signature;
  // Flipping the lowest bit of one byte keeps the length at 64 bytes but breaks verification.
  flipped[10] = static_cast<char>(flipped[10] ^ 1);
  std::string wrapped = encodeBase64(payload);
  // A newline inside the base64 text makes it text that strict decoding refuses, even though the
  // other characters are unchanged.
  wrapped.insert(8, "\n");

  // Each envelope differs from the genuine one in a single respect: the payload bytes, the signing
  // key, the signature bytes or length, or the form of the base64 text.
  const std::pair<const char*, Envelope> cases[] = {
      {"tampered payload", {encodeBase64("tampered"), encodeBase64(signature)}},
      {"payload with a blank added", {encodeBase64(payload + " "), encodeBase64(signature)}},
      {"another key", {encodeBase64(payload), encodeBase64(other)}},
      {"flipped signature bit", {encodeBase64(payload), encodeBase64(flipped)}},
      {"63-byte signature", {encodeBase64(payload), encodeBase64(signature.substr(0, 63))}},
      {"65-byte signature", {encodeBase64(payload), encodeBase64(signature + "x")}},
      {"line break in the payload text", {wrapped, encodeBase64(signature)}},
      {"URL-safe signature text", {encodeBase64(payload), "-_" + encodeBase64(signature).substr(2)}},
  };
  for (const auto& [name, envelope] : cases) {
    EXPECT_EQ(authenticated(writeEnvelope(envelope)), std::nullopt) << name;
  }
  // Missing fields and empty fields are refused as well.
  EXPECT_EQ(authenticated("{}"), std::nullopt);
  EXPECT_EQ(authenticated(R"({"payload":"","signature":""})"), std::nullopt);
}

TEST(Authenticated, RefusesSignedPayloadsThatBreakARule) {
  const std::string host(releaseHost);
  // Each change breaks exactly one rule of an otherwise installable release, and the payload is
  // still genuinely signed, so only the field checks can refuse it.
  const std::pair<const char*, std::function<void(Release&)>> refused[] = {
      {"version 1.2", [](Release& r) { r.version = "1.2"; }},
      {"version ../1.2", [](Release& r) { r.version = "../1.2"; }},
      {"platform macOS", [](Release& r) { r.platform = "macOS"; }},
      {"architecture x86_64", [](Release& r) { r.architecture = "x86_64"; }},
      {"url not a URL", [](Release& r) { r.url = "https://exa mple/"; }},
      {"url relative", [](Release& r) { r.url = "/thassarin/a.zip"; }},
      {"url http", [&](Release& r) { r.url = "http://" + host + "/thassarin/a.zip"; }},
      {"url other host", [](Release& r) { r.url = "https://foreign.invalid/thassarin/a.zip"; }},
      {"url port", [&](Release& r) { r.url = "https://" + host + ":444/thassarin/a.zip"; }},
      {"url user", [&](Release& r) { r.url = "https://u:p@" + host + "/thassarin/a.zip"; }},
      {"url path", [&](Release& r) { r.url = "https://" + host + "/other/a.zip"; }},
      {"size 0", [](Release& r) { r.size = 0; }},
      {"size negative", [](Release& r) { r.size = -1; }},
      {"size 4000000000", [](Release& r) { r.size = 4'000'000'000; }},
      {"sha256 63 digits", [](Release& r) { r.sha256 = std::string(63, 'a'); }},
      {"sha256 65 digits", [](Release& r) { r.sha256 = std::string(65, 'a'); }},
      {"sha256 with g", [](Release& r) { r.sha256 = std::string(63, 'a') + "g"; }},
      {"sha256 combined digit",
       [](Release& r) { r.sha256 = std::string(63, 'a') + "a\xCC\x81"; }},
      {"sha256 fullwidth g", [](Release& r) { r.sha256 = std::string(63, 'a') + "\xEF\xBD\x87"; }},
      {"minimumLauncherVersion 2", [](Release& r) { r.minimumLauncherVersion = 2; }},
  };
  for (const auto& [name, change] : refused) {
    Release release = installableRelease();
    change(release);
    EXPECT_EQ(authenticated(signedRelease(release)), std::nullopt) << name;
  }
  // Signed text that is not JSON, or that lacks required fields, is refused after its signature
  // passes.
  EXPECT_EQ(authenticated(signedManifest("not json")), std::nullopt);
  EXPECT_EQ(authenticated(signedManifest(R"({"version":"1.2.3"})")), std::nullopt);
}

TEST(Authenticated, AcceptsTheEdgesOfEachRule) {
  // These are the counterparts of the refused cases: the inclusive size range 1 to 3,999,999,999,
  // uppercase hex, a minimumLauncherVersion of 1 or below, and port 443 with a query. The
  // fullwidth sha256 is 67 bytes and passes, while 65 ASCII digits fail, so its length is counted
  // in characters, not bytes.
  const std::pair<const char*, std::function<void(Release&)>> accepted[] = {
      {"size 1", [](Release& r) { r.size = 1; }},
      {"size 3999999999", [](Release& r) { r.size = 3'999'999'999; }},
      {"sha256 uppercase", [](Release& r) { r.sha256 = std::string(64, 'F'); }},
      // 63 ASCII digits and one fullwidth "a" (U+FF41), which is three bytes long.
      {"sha256 fullwidth", [](Release& r) { r.sha256 = std::string(63, '0') + "\xEF\xBD\x81"; }},
      {"minimumLauncherVersion 1", [](Release& r) { r.minimumLauncherVersion = 1; }},
      {"minimumLauncherVersion 0", [](Release& r) { r.minimumLauncherVersion = 0; }},
      {"minimumLauncherVersion -5", [](Release& r) { r.minimumLauncherVersion = -5; }},
      {"url with port 443 and query",
       [](Release& r) { r.url = "https://" + std::string(releaseHost) + ":443/thassarin/a?x=1"; }},
  };
  for (const auto& [name, change] : accepted) {
    Release release = installableRelease();
    change(release);
    EXPECT_EQ(authenticated(signedRelease(release)), release) << name;
  }
}

TEST(Authenticated, RefusesAManifestOfAMillionBytesBeforeReadingIt) {
  // Padding with blanks keeps the envelope valid JSON at any length.
  const std::string manifest = signedRelease(installableRelease());
  const auto paddedTo = [&](std::size_t length) {
    // Drops the closing brace, adds blanks and closes the object again, so the result is exactly
    // length bytes long; length must be at least manifest.size().
    return manifest.substr(0, manifest.size() - 1) + std::string(length - manifest.size(), ' ') + "}";
  };
  // The content is identical in both cases, so only the length decides: 999,999 bytes pass and
  // 1,000,000 are refused.
  EXPECT_TRUE(authenticated(paddedTo(999'999)));
  EXPECT_FALSE(authenticated(paddedTo(1'000'000)));
}

}  // namespace
}  // namespace thassarin
