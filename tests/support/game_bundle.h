// Real game bundles for tests: an Info.plist, the built test game as the
// executable, and a seal made by the real publisher tool.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace thassarin::testing {

// A value stored in a test bundle's Info.plist: text or an integer.
using InfoValue = std::variant<std::string, std::int64_t>;

struct GameBundleOptions {
  std::string name = "Thassarin.app";  // the bundle folder's name
  bool binaryInfoPlist = false;        // binary property list instead of XML
  bool sealed = true;                  // sealed with the development code-signing key
  // Info.plist keys to set after the three defaults; an absent value removes
  // the key. E.g. {{"CFBundleShortVersionString", InfoValue{std::int64_t{1}}}}.
  std::map<std::string, std::optional<InfoValue>> info{};
};

// Makes folder/options.name (creating folder when needed; the bundle itself
// must not exist yet) holding Contents/Info.plist with CFBundleIdentifier
// gameBundleID, CFBundleShortVersionString version and CFBundleExecutable
// "Thassarin" (then options.info applied), and Contents/MacOS/Thassarin, a copy
// of the built thassarin-test-game; sealed unless options.sealed is false.
// Returns the bundle's path. Throws std::runtime_error on any failure.
std::filesystem::path makeGameBundle(const std::filesystem::path& folder,
                                     const std::string& version,
                                     const GameBundleOptions& options = {});

// Seals the bundle with the key by running `thassarin-publish seal`.
void sealGameBundle(const std::filesystem::path& bundle,
                    const std::filesystem::path& key = THASSARIN_DEV_CODE_SIGNING_KEY);

// Packs the bundle into a zip archive by running `thassarin-publish pack`.
void packGameBundle(const std::filesystem::path& bundle, const std::filesystem::path& archive);

}  // namespace thassarin::testing
