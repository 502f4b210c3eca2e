// The rules of the update decision that need no disk or network.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system_version.h"

namespace thassarin {

// The system version a release's minimumOS asks for: the text split at ".",
// empty pieces dropped, each piece read as a decimal number with an optional
// sign (pieces that do not read are dropped); the first three numbers, the
// third 0 when there are two. None when fewer than two numbers remain.
std::optional<SystemVersion> requiredSystem(std::string_view minimumOS);

// The manifest location to ask for: sourceURL with its whole query replaced by
// check=MINUTES, where MINUTES counts whole minutes since 1970-01-01 UTC, so
// that caches between here and the server see a new location every minute.
// None when sourceURL cannot be read as a URL.
std::optional<std::string> manifestRequestURL(std::string_view sourceURL, std::int64_t secondsSince1970);

// True when no entry of an archive listing (one name per line) begins with "/"
// or has a ".." piece between its slashes.
bool safeEntryNames(std::string_view listing);

}  // namespace thassarin
