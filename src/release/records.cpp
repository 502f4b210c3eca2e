/*
 * Converts the launcher's JSON records (Envelope, Release, Receipt) to and from text with
 * nlohmann::json. Readers parse without exceptions and require an object at the top level. They
 * use small typed accessors that return none for a missing key or a value of the wrong type, so
 * any mismatch makes the whole record none. Keys the readers do not look up are ignored. Writers
 * use ordered_json, so keys come out in insertion order.
 */
#include "release/records.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace thassarin {
namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Parses without exceptions; anything but an object counts as unreadable.
std::optional<Json> parseObject(std::string_view text) {
  // With allow_exceptions false, a syntax error yields a discarded value instead of throwing.
  Json document = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded() || !document.is_object()) return std::nullopt;
  return document;
}

const Json* member(const Json& object, const char* key) {
  const auto found = object.find(key);
  // The pointer points into object and is valid only while object lives.
  return found == object.end() ? nullptr : &*found;
}

std::optional<std::string> text(const Json& object, const char* key) {
  const Json* value = member(object, key);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::optional<std::vector<std::string>> texts(const Json& object, const char* key) {
  const Json* value = member(object, key);
  if (value == nullptr || !value->is_array()) return std::nullopt;
  std::vector<std::string> result;
  result.reserve(value->size());
  for (const Json& element : *value) {
    // One non-string element rejects the whole array rather than being skipped.
    if (!element.is_string()) return std::nullopt;
    result.push_back(element.get<std::string>());
  }
  return result;
}

// A number counts as an integer when its value is integral and fits in signed
// 64 bits, however it is written (12, 12.0 and 1.2e1 alike).
std::optional<std::int64_t> integer(const Json& value) {
  // nlohmann stores non-negative integers as unsigned, so this first test catches only negative
  // ones. The unsigned branch refuses values above 2^63−1.
  if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
  if (value.is_number_unsigned()) {
    const auto unsignedValue = value.get<std::uint64_t>();
    if (unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return std::nullopt;
    }
    return static_cast<std::int64_t>(unsignedValue);
  }
  if (value.is_number_float()) {
    const double number = value.get<double>();
    // Integers written without fraction or exponent that fit 64 bits never
    // arrive here. One that does not fit arrives as a rounded double, and
    // -9223372036854775809 rounds to exactly -2^63, so that end is open too.
    constexpr double bound = 9223372036854775808.0;
    // Example: 1.2e1 is 12.0, finite and integral, and gives 12. 1.5 fails the trunc test, and
    // 9.3e18 is at or above the bound and is refused.
    if (!std::isfinite(number) || std::trunc(number) != number || number <= -bound ||
        number >= bound) {
      return std::nullopt;
    }
    return static_cast<std::int64_t>(number);
  }
  return std::nullopt;
}

std::optional<std::int64_t> integer(const Json& object, const char* key) {
  const Json* value = member(object, key);
  if (value == nullptr) return std::nullopt;
  return integer(*value);
}

}  // namespace

// Only payload and signature must be strings; their base64 content is not checked here.
std::optional<Envelope> readEnvelope(std::string_view json) {
  const auto object = parseObject(json);
  if (!object) return std::nullopt;
  auto payload = text(*object, "payload");
  auto signature = text(*object, "signature");
  if (!payload || !signature) return std::nullopt;
  return Envelope{std::move(*payload), std::move(*signature)};
}

std::optional<Release> readRelease(std::string_view json) {
  const auto object = parseObject(json);
  if (!object) return std::nullopt;
  Release release;
  auto version = text(*object, "version");
  auto platform = text(*object, "platform");
  auto architecture = text(*object, "architecture");
  auto minimumOS = text(*object, "minimumOS");
  auto url = text(*object, "url");
  // size must pass integer above, so 1.5 or "12" makes the release unreadable.
  const auto size = integer(*object, "size");
  auto sha256 = text(*object, "sha256");
  auto notes = texts(*object, "notes");
  if (!version || !platform || !architecture || !minimumOS || !url || !size || !sha256 || !notes) {
    return std::nullopt;
  }
  std::optional<std::int64_t> minimumLauncherVersion;
  // An absent key or an explicit null both leave minimumLauncherVersion empty; any other
  // non-integer value refuses the release.
  if (const Json* value = member(*object, "minimumLauncherVersion"); value && !value->is_null()) {
    minimumLauncherVersion = integer(*value);
    if (!minimumLauncherVersion) return std::nullopt;
  }
  return Release{std::move(*version), std::move(*platform), std::move(*architecture),
                 std::move(*minimumOS), std::move(*url),      *size,
                 std::move(*sha256),    std::move(*notes),    minimumLauncherVersion};
}

// A receipt needs only version and sha256 as strings; their form is not checked.
std::optional<Receipt> readReceipt(std::string_view json) {
  const auto object = parseObject(json);
  if (!object) return std::nullopt;
  auto version = text(*object, "version");
  auto sha256 = text(*object, "sha256");
  if (!version || !sha256) return std::nullopt;
  return Receipt{std::move(*version), std::move(*sha256)};
}

std::string writeEnvelope(const Envelope& envelope) {
  OrderedJson object;
  object["payload"] = envelope.payload;
  object["signature"] = envelope.signature;
  // dump with no indent gives compact single-line JSON.
  return object.dump();
}

std::string writeRelease(const Release& release) {
  OrderedJson object;
  object["version"] = release.version;
  object["platform"] = release.platform;
  object["architecture"] = release.architecture;
  object["minimumOS"] = release.minimumOS;
  object["url"] = release.url;
  // size is written as an integer. An empty minimumLauncherVersion is omitted, and readRelease
  // reads that back as absent.
  object["size"] = release.size;
  object["sha256"] = release.sha256;
  object["notes"] = release.notes;
  if (release.minimumLauncherVersion) {
    object["minimumLauncherVersion"] = *release.minimumLauncherVersion;
  }
  return object.dump();
}

std::string writeReceipt(const Receipt& receipt) {
  OrderedJson object;
  object["version"] = receipt.version;
  object["sha256"] = receipt.sha256;
  return object.dump();
}

}  // namespace thassarin
