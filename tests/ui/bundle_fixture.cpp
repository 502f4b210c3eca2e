/*
 * Writes pieces of application bundles for the window's platform tests. writeInfoPlist builds a
 * libplist dictionary of string values, serialises it as XML or binary, and writes it to
 * Contents/Info.plist. writeExecutable writes Contents/MacOS/NAME and makes it executable by its
 * owner. Neither function adds a code seal.
 */
#include "bundle_fixture.h"

#include <cstdint>
#include <memory>
#include <stdexcept>

#include <plist/plist.h>

#include "support/programs.h"

namespace thassarin::testing {

void writeInfoPlist(const std::filesystem::path& bundle,
                    const std::map<std::string, std::string>& values, PlistFormat format) {
  // The unique_ptr frees the dictionary, and the items it owns, on every exit, including the throw
  // below.
  const std::unique_ptr<void, void (*)(plist_t)> root(plist_new_dict(), plist_free);
  for (const auto& [key, value] : values) {
    // The dictionary takes ownership of each new string node, so no node is freed separately.
    plist_dict_set_item(root.get(), key.c_str(), plist_new_string(value.c_str()));
  }
  char* bytes = nullptr;
  std::uint32_t length = 0;
  if (format == PlistFormat::xml) {
    plist_to_xml(root.get(), &bytes, &length);
  } else {
    plist_to_bin(root.get(), &bytes, &length);
  }
  // A null buffer means serialisation failed; the code throws before copying anything.
  if (bytes == nullptr) throw std::runtime_error("cannot write a property list");
  // The bytes are copied first, then released with the free function that matches the format used
  // above.
  const std::string text(bytes, length);
  if (format == PlistFormat::xml) {
    plist_to_xml_free(bytes);
  } else {
    plist_to_bin_free(bytes);
  }
  // Contents is created so that writeText has a parent folder to write into.
  std::filesystem::create_directories(bundle / "Contents");
  writeText(bundle / "Contents" / "Info.plist", text);
}

std::filesystem::path writeExecutable(const std::filesystem::path& bundle, const std::string& name,
                                      const std::string& bytes) {
  const std::filesystem::path file = bundle / "Contents" / "MacOS" / name;
  std::filesystem::create_directories(file.parent_path());
  writeText(file, bytes);
  // perms::owner_all replaces the whole mode, so the file ends up 0700 whatever mode writeText
  // left.
  std::filesystem::permissions(file, std::filesystem::perms::owner_all);
  return file;
}

}  // namespace thassarin::testing
