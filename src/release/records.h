// The records exchanged with the release server or kept on disk, and their
// JSON forms.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace thassarin {

// The signed manifest: a base64 payload and the base64 Ed25519 signature of
// the payload's decoded bytes.
struct Envelope {
  std::string payload;
  std::string signature;

  bool operator==(const Envelope&) const = default;
};

// One build of the game, as the signed payload describes it.
struct Release {
  std::string version;
  std::string platform;
  std::string architecture;
  std::string minimumOS;
  std::string url;
  std::int64_t size = 0;
  std::string sha256;
  std::vector<std::string> notes;
  std::optional<std::int64_t> minimumLauncherVersion;

  bool operator==(const Release&) const = default;
};

// The installed version and the archive digest it was installed from.
struct Receipt {
  std::string version;
  std::string sha256;

  bool operator==(const Receipt&) const = default;
};

// Reading: the document must be one UTF-8 JSON object; every required key
// present with its exact type (strings, arrays of strings, integral numbers
// within signed 64 bits); unknown keys are ignored. Any violation gives no
// record at all.
std::optional<Envelope> readEnvelope(std::string_view json);
std::optional<Release> readRelease(std::string_view json);
std::optional<Receipt> readReceipt(std::string_view json);

// Writing: one compact object, keys in field order, no trailing line feed.
// minimumLauncherVersion is left out when absent.
std::string writeEnvelope(const Envelope& envelope);
std::string writeRelease(const Release& release);
std::string writeReceipt(const Receipt& receipt);

}  // namespace thassarin
