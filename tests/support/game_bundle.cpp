/*
 * Builds a real game bundle on disk for tests and drives the publisher tool on it. makeGameBundle
 * creates the folder layout and writes the Info.plist that infoPlist produces through libplist, as
 * XML or binary and with the caller's key overrides. It then copies the built test game in as the
 * executable and, unless told otherwise, seals the bundle. Sealing and packing both go through
 * publish, which runs thassarin-publish and turns a nonzero exit into an exception carrying the
 * tool's standard error.
 */
#include "support/game_bundle.h"

#include <stdexcept>

#include "app/settings.h"
#include "platform/files.h"
#include "support/programs.h"
#include "transfer/property_list.h"

namespace thassarin::testing {
namespace {

// A text value becomes a plist string; otherwise the variant holds the int64, which is stored as a
// plist unsigned integer through a cast.
plist_t plistValue(const InfoValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return plist_new_string(text->c_str());
  return plist_new_uint(static_cast<std::uint64_t>(std::get<std::int64_t>(value)));
}

std::string infoPlist(const std::string& version, const GameBundleOptions& options) {
  const PropertyList root(plist_new_dict());
  plist_dict_set_item(root.get(), "CFBundleIdentifier",
                      plist_new_string(std::string(gameBundleID).c_str()));
  plist_dict_set_item(root.get(), "CFBundleShortVersionString", plist_new_string(version.c_str()));
  plist_dict_set_item(root.get(), "CFBundleExecutable", plist_new_string("Thassarin"));
  // The overrides run after the three defaults, so a key in options.info replaces a default, and
  // an empty optional removes it. Keys are applied in the map's sorted order.
  for (const auto& [key, value] : options.info) {
    if (value) {
      plist_dict_set_item(root.get(), key.c_str(), plistValue(*value));
    } else {
      plist_dict_remove_item(root.get(), key.c_str());
    }
  }
  char* bytes = nullptr;
  std::uint32_t length = 0;
  if (options.binaryInfoPlist) {
    plist_to_bin(root.get(), &bytes, &length);
  } else {
    plist_to_xml(root.get(), &bytes, &length);
  }
  // Null output means libplist wrote nothing, so there are no bytes to copy.
  if (bytes == nullptr) throw std::runtime_error("libplist could not write the Info.plist");
  std::string text(bytes, length);
  // The buffer is freed with the libplist function that matches the format chosen above.
  options.binaryInfoPlist ? plist_to_bin_free(bytes) : plist_to_xml_free(bytes);
  return text;
}

void publish(const std::vector<std::string>& arguments) {
  const Outcome outcome = runProgram(builtProgram("thassarin-publish"), arguments);
  if (outcome.status != 0) {
    // arguments.front() is the verb, "seal" or "pack", so every call passes at least one word.
    throw std::runtime_error("thassarin-publish " + arguments.front() + " failed: " + outcome.err);
  }
}

}  // namespace

std::filesystem::path makeGameBundle(const std::filesystem::path& folder,
                                     const std::string& version, const GameBundleOptions& options) {
  std::filesystem::create_directories(folder);
  const std::filesystem::path bundle = folder / options.name;
  // create_directory returns false when the path is already there. This makes a leftover bundle an
  // error instead of mixing old files into the new one.
  if (!std::filesystem::create_directory(bundle)) {
    throw std::runtime_error("the bundle exists already: " + bundle.string());
  }
  std::filesystem::create_directories(bundle / "Contents" / "MacOS");
  writeNewFile(bundle / "Contents" / "Info.plist", infoPlist(version, options));
  const std::filesystem::path executable = bundle / "Contents" / "MacOS" / "Thassarin";
  std::filesystem::copy_file(builtProgram("thassarin-test-game"), executable);
  // Mode 0755 makes the copy runnable and marks it executable before any seal records it.
  std::filesystem::permissions(executable, std::filesystem::perms(0755));
  // Sealing comes last so the seal covers the finished Info.plist and executable.
  if (options.sealed) sealGameBundle(bundle);
  return bundle;
}

void sealGameBundle(const std::filesystem::path& bundle, const std::filesystem::path& key) {
  publish({"seal", "--key", key.string(), bundle.string()});
}

void packGameBundle(const std::filesystem::path& bundle, const std::filesystem::path& archive) {
  publish({"pack", bundle.string(), archive.string()});
}

}  // namespace thassarin::testing
