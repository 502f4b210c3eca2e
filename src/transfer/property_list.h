// Reading property lists (XML or binary) with libplist.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <type_traits>

#include <plist/plist.h>

namespace thassarin {

// Bytes that are not a property list. A platform error, not a user-facing one.
class PropertyListError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct FreePropertyList {
  void operator()(plist_t node) const { plist_free(node); }
};
// An owned property-list tree.
using PropertyList = std::unique_ptr<std::remove_pointer_t<plist_t>, FreePropertyList>;

// Parses the bytes as a property list in whichever form they are (XML or
// binary). Throws PropertyListError naming `origin` when they are neither.
PropertyList readPropertyList(std::string_view bytes, const std::filesystem::path& origin);

// The text stored under key when node is a dictionary and that value is a
// string; none otherwise. The view lives as long as the tree.
std::optional<std::string_view> dictionaryText(plist_t node, const char* key);

}  // namespace thassarin
