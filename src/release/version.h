// Version texts: exactly three dot-separated groups of one to six ASCII digits.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace thassarin {

using VersionParts = std::array<int, 3>;

// The three numbers of a well-formed version, or none. A text it accepts holds
// nothing but digits and two dots, so it is safe as a folder name.
std::optional<VersionParts> versionParts(std::string_view text);

// True exactly when both texts are well-formed and a is greater than b,
// compared number by number (so 0.10.0 is newer than 0.9.0).
bool newer(std::string_view a, std::string_view b);

}  // namespace thassarin
