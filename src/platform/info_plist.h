// Reading values from a bundle's Contents/Info.plist (XML or binary property list).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace thassarin {

// The text value of a top-level key of BUNDLE/Contents/Info.plist. None when
// the top level is not a dictionary, the key is missing or its value is not a
// text. Throws filesystem_error when the file cannot be read and
// PropertyListError when it is not a property list.
std::optional<std::string> infoPlistString(const std::filesystem::path& bundle,
                                           std::string_view key);

}  // namespace thassarin
