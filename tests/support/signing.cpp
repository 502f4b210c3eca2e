/*
 * Test helpers for signed release data. The development release key is loaded once and cached,
 * signedManifest base64-encodes a payload together with its signature into an envelope, and
 * installableRelease returns a release record filled with passing values.
 */
#include "support/signing.h"

#include "app/settings.h"
#include "release/base64.h"

namespace thassarin::testing {

const tools::SigningKey& developmentReleaseKey() {
  // A function-local static: the key file is read only on the first call, and later calls share
  // the same object.
  static const tools::SigningKey key = tools::SigningKey::load(THASSARIN_DEV_RELEASE_KEY);
  return key;
}

std::string signedManifest(std::string_view payload, const tools::SigningKey& key) {
  return writeEnvelope(Envelope{encodeBase64(payload), encodeBase64(key.sign(payload))});
}

Release installableRelease() {
  Release release;
  release.version = "1.2.3";
  release.platform = "macos";
  release.architecture = "arm64";
  release.minimumOS = "13.0";
  release.url = "https://" + std::string(releaseHost) + "/thassarin/Thassarin-1.2.3.zip";
  release.size = 4096;
  // Sixty-four characters, the length of a hexadecimal SHA-256 digest.
  release.sha256 = std::string(64, 'a');
  release.notes = {"first"};
  return release;
}

}  // namespace thassarin::testing
