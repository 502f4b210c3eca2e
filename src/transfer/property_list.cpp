/*
 * Turns raw bytes into an owned libplist tree, refusing lengths libplist cannot take and anything
 * it cannot parse, and reads string values from dictionary nodes of such a tree without copying
 * them.
 */
#include "transfer/property_list.h"

#include <cstdint>
#include <limits>

namespace thassarin {

PropertyList readPropertyList(std::string_view bytes, const std::filesystem::path& origin) {
  // libplist takes a 32-bit length; anything longer is no Info.plist.
  if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
    throw PropertyListError("property list too large: " + origin.string());
  }
  plist_t root = nullptr;
  // Success is judged only by whether root is still null afterwards; the call's return value is
  // not consulted.
  plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &root);
  if (root == nullptr) {
    throw PropertyListError("not a property list (XML or binary): " + origin.string());
  }
  // The tree passes to the PropertyList, whose deleter frees it with plist_free.
  return PropertyList(root);
}

std::optional<std::string_view> dictionaryText(plist_t node, const char* key) {
  if (node == nullptr || plist_get_node_type(node) != PLIST_DICT) return std::nullopt;
  const plist_t value = plist_dict_get_item(node, key);
  if (value == nullptr || plist_get_node_type(value) != PLIST_STRING) return std::nullopt;
  std::uint64_t length = 0;
  const char* text = plist_get_string_ptr(value, &length);
  if (text == nullptr) return std::nullopt;
  return std::string_view(text, length);
}

}  // namespace thassarin
