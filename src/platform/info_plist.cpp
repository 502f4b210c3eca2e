#include "platform/info_plist.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>

#include <plist/plist.h>

#include "platform/files.h"

namespace thassarin {
namespace {

struct PlistFree {
  void operator()(plist_t node) const { plist_free(node); }
};
using Plist = std::unique_ptr<std::remove_pointer_t<plist_t>, PlistFree>;

[[noreturn]] void notAPropertyList(const std::filesystem::path& file) {
  throw std::runtime_error("not a property list with a dictionary at its top: " + file.string());
}

}  // namespace

std::optional<std::string> infoPlistString(const std::filesystem::path& bundle,
                                           std::string_view key) {
  const std::filesystem::path file = bundle / "Contents" / "Info.plist";
  const std::string bytes = readFile(file);
  // The parser takes a 32-bit length; a larger file is no Info.plist.
  if (bytes.empty() || bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
    notAPropertyList(file);
  }
  plist_t parsed = nullptr;
  plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &parsed);
  const Plist root(parsed);
  if (!root || plist_get_node_type(root.get()) != PLIST_DICT) notAPropertyList(file);

  const std::string name(key);
  const plist_t value = plist_dict_get_item(root.get(), name.c_str());
  if (value == nullptr || plist_get_node_type(value) != PLIST_STRING) return std::nullopt;
  std::uint64_t length = 0;
  const char* text = plist_get_string_ptr(value, &length);
  if (text == nullptr) return std::nullopt;
  return std::string(text, static_cast<std::size_t>(length));
}

}  // namespace thassarin
