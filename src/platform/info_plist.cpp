/*
 * Reads a bundle's Info.plist whole with readFile, parses it with readPropertyList and looks up
 * one top-level text key through dictionaryText.
 */
#include "platform/info_plist.h"

#include "platform/files.h"
#include "transfer/property_list.h"

namespace thassarin {

std::optional<std::string> infoPlistString(const std::filesystem::path& bundle,
                                           std::string_view key) {
  const std::filesystem::path file = bundle / "Contents" / "Info.plist";
  const PropertyList info = readPropertyList(readFile(file), file);
  // The key view is copied into a std::string to get a terminated C string.
  const auto text = dictionaryText(info.get(), std::string(key).c_str());
  if (!text) return std::nullopt;
  return std::string(*text);
}

}  // namespace thassarin
