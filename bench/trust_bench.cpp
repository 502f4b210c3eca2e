// Cost of the trust rules that run on every update.
#include <benchmark/benchmark.h>

#include "app/settings.h"
#include "common/signing_key.h"
#include "release/base64.h"
#include "release/manifest.h"
#include "release/url_policy.h"
#include "release/version.h"

namespace {

// Signs the serialized release with the development key and puts the base64 of both the payload
// and the signature into the envelope.
std::string genuineManifest() {
  thassarin::Release release;
  release.version = "1.2.3";
  release.platform = "macos";
  release.architecture = "arm64";
  release.minimumOS = "6.1";
  release.url = "https://" + std::string(thassarin::releaseHost) + "/thassarin/Thassarin-1.2.3.zip";
  release.size = 123'456'789;
  // Sixty-four characters, the length of a SHA-256 digest written in hex.
  release.sha256 = std::string(64, 'a');
  release.notes = {"notes"};
  const std::string payload = thassarin::writeRelease(release);
  const auto key = thassarin::tools::SigningKey::load(THASSARIN_DEV_RELEASE_KEY);
  return thassarin::writeEnvelope(
      {thassarin::encodeBase64(payload), thassarin::encodeBase64(key.sign(payload))});
}

void authenticatedManifest(benchmark::State& state) {
  // Built once outside the timed loop, so the loop times only authenticated().
  const std::string manifest = genuineManifest();
  for (auto _ : state) benchmark::DoNotOptimize(thassarin::authenticated(manifest));
}
BENCHMARK(authenticatedManifest);

void refusedOversizedManifest(benchmark::State& state) {
  // One million spaces, far larger than the genuine manifest, to time how authenticated() handles
  // input of that size.
  const std::string manifest(1'000'000, ' ');
  for (auto _ : state) benchmark::DoNotOptimize(thassarin::authenticated(manifest));
}
BENCHMARK(refusedOversizedManifest);

void allowedURLCheck(benchmark::State& state) {
  // Same scheme, host and path prefix that selftest checks 5 to 7 change one at a time; a query is
  // added.
  const std::string url = "https://" + std::string(thassarin::releaseHost) + "/thassarin/a.zip?x=1";
  for (auto _ : state) benchmark::DoNotOptimize(thassarin::allowedURL(url));
}
BENCHMARK(allowedURLCheck);

void versionComparison(benchmark::State& state) {
  // The second parts must compare as numbers, since as text "10" sorts before "9".
  for (auto _ : state) benchmark::DoNotOptimize(thassarin::newer("0.10.0", "0.9.0"));
}
BENCHMARK(versionComparison);

}  // namespace
