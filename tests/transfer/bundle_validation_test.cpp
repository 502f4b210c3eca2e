/*
 * Tests validateApp, which checks a game bundle's Info.plist identity keys against an expected
 * version and checks the bundle's code seal. Each test builds bundles with makeGameBundle inside
 * its own temporary folder, and some tests damage a bundle afterwards. refusal turns each call
 * into the UpdateError text, so identity problems are compared with versionMismatch and seal
 * problems with notVerified. Info.plist files that cannot be read or parsed must instead surface
 * as filesystem_error or PropertyListError, not as UpdateError. The last test holds
 * Installer::validateApp to the same three outcomes.
 */
#include "transfer/bundle_validation.h"

#include <functional>

#include <gtest/gtest.h>

#include "app/settings.h"
#include "install/installer.h"
#include "release/update_error.h"
#include "support/game_bundle.h"
#include "support/programs.h"
#include "support/temporary_folder.h"
#include "transfer/property_list.h"

namespace thassarin {
namespace {

using testing::GameBundleOptions;
using testing::InfoValue;
using testing::makeGameBundle;

// Every identity-key failure must give this same text, whether the key is missing, different or of
// the wrong type.
constexpr const char* versionMismatch = "게임 파일의 버전이 일치하지 않습니다.";
// Every missing or broken seal must give this text; command_test expects the identical text when a
// tool fails.
constexpr const char* notVerified = "설치 파일을 확인하지 못했습니다. 다시 시도해 주세요.";

// The text of the UpdateError that validateApp throws, or "" when it passes.
// Any other error fails the test.
std::string refusal(const std::filesystem::path& bundle, std::string_view version) {
  // No expected refusal text is empty, so an empty result can only mean that validateApp returned
  // normally.
  try {
    validateApp(bundle, version);
    return "";
  } catch (const UpdateError& error) {
    return error.text();
  }
}

// Each byte goes through unsigned char before tolower, because passing a negative char is
// undefined. The result builds an identifier that differs only in case.
std::string lowercase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return result;
}

// Each test gets a fresh temporary folder.
class ValidateApp : public ::testing::Test {
 protected:
  testing::TemporaryFolder folder;
};

// XML and binary Info.plist forms are both accepted, and so is a bundle renamed to Other.app.
// Extra keys of other types, such as a numeric CFBundleVersion, are accepted too, as long as the
// identity keys match exactly.
TEST_F(ValidateApp, AcceptsSealedBundlesWhateverTheInfoPlistFormOrTheFolderName) {
  EXPECT_EQ(refusal(makeGameBundle(folder / "xml", "1.2.0"), "1.2.0"), "");
  EXPECT_EQ(refusal(makeGameBundle(folder / "binary", "1.2.0", {.binaryInfoPlist = true}), "1.2.0"),
            "");
  EXPECT_EQ(refusal(makeGameBundle(folder / "renamed", "0.0.1", {.name = "Other.app"}), "0.0.1"),
            "");
  const auto extraKeys = makeGameBundle(folder / "extra", "2.0.0",
                                        {.info = {{"CFBundleVersion", InfoValue{std::int64_t{7}}},
                                                  {"LSMinimumSystemVersion", InfoValue{"13.0"}}}});
  EXPECT_EQ(refusal(extraKeys, "2.0.0"), "");
}

// Each case builds a bundle with version 1.2.0 and overrides one key, where nullopt removes the
// key. expected defaults to "1.2.0", so only the first case asks for a different version. Matching
// is exact in both directions: "1.2" against "1.2.0" fails either way, and so do a change of case
// or a trailing space in the identifier.
TEST_F(ValidateApp, RefusesAnyIdentityKeyThatIsMissingDifferentOrNotText) {
  const struct {
    const char* name;
    std::map<std::string, std::optional<InfoValue>> info;
    // Chooses the binary Info.plist form, so the same checks run on both forms.
    bool binary;
    std::string expected = "1.2.0";
  } cases[] = {
      {"version 1.2.0 where 1.2 is expected", {}, false, "1.2"},
      {"version 1.2 where 1.2.0 is expected",
       {{"CFBundleShortVersionString", InfoValue{"1.2"}}},
       false},
      {"version stored as a number",
       {{"CFBundleShortVersionString", InfoValue{std::int64_t{120}}}},
       true},
      {"version missing", {{"CFBundleShortVersionString", std::nullopt}}, false},
      {"identifier differs in case",
       {{"CFBundleIdentifier", InfoValue{lowercase(gameBundleID)}}},
       false},
      {"identifier with a trailing space",
       {{"CFBundleIdentifier", InfoValue{std::string(gameBundleID) + " "}}},
       true},
      {"identifier missing", {{"CFBundleIdentifier", std::nullopt}}, true},
      {"executable named otherwise", {{"CFBundleExecutable", InfoValue{"thassarin"}}}, false},
      {"executable name as a number", {{"CFBundleExecutable", InfoValue{std::int64_t{1}}}}, false},
      {"executable missing", {{"CFBundleExecutable", std::nullopt}}, true},
  };
  // Each case gets its own numbered subfolder, so bundles never collide.
  int index = 0;
  for (const auto& test : cases) {
    const auto bundle = makeGameBundle(folder / std::to_string(index++), "1.2.0",
                                       {.binaryInfoPlist = test.binary, .info = test.info});
    EXPECT_EQ(refusal(bundle, test.expected), versionMismatch) << test.name;
  }
}

// A well-formed property list whose root is an array is treated as an identity mismatch, not as a
// parse error.
TEST_F(ValidateApp, RefusesATopLevelThatIsNoDictionary) {
  const auto bundle = makeGameBundle(folder.path(), "1.2.0");
  testing::writeText(bundle / "Contents" / "Info.plist",
                     R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><array><string>CFBundleIdentifier</string></array></plist>
)");
  EXPECT_EQ(refusal(bundle, "1.2.0"), versionMismatch);
}

// A missing Info.plist, or a folder in its place, must throw filesystem_error. Bytes that are no
// property list must throw PropertyListError whose message names the Info.plist path. Neither case
// is turned into an UpdateError.
TEST_F(ValidateApp, InfoPlistThatCannotBeReadOrParsedIsAPlatformError) {
  const auto bundle = makeGameBundle(folder.path(), "1.2.0");
  const auto infoPlist = bundle / "Contents" / "Info.plist";
  std::filesystem::remove(infoPlist);
  EXPECT_THROW(validateApp(bundle, "1.2.0"), std::filesystem::filesystem_error);
  std::filesystem::create_directory(infoPlist);
  EXPECT_THROW(validateApp(bundle, "1.2.0"), std::filesystem::filesystem_error);
  // The folder is removed so that writeText below can create a file at the same path.
  std::filesystem::remove(infoPlist);

  // The inputs are an empty file, plain text, a binary header followed by junk, and unclosed XML.
  for (const char* bytes : {"", "not a property list", "bplist00 broken", "<plist><dict>"}) {
    testing::writeText(infoPlist, bytes);
    try {
      validateApp(bundle, "1.2.0");
      ADD_FAILURE() << "accepted: " << bytes;
    } catch (const PropertyListError& error) {
      EXPECT_NE(std::string(error.what()).find(infoPlist.string()), std::string::npos);
    }
  }
}

// Each kind of damage is applied after makeGameBundle has sealed the bundle: removing
// _CodeSignature, rewriting the executable, or adding a file. A bundle built with sealed = false
// must be refused the same way.
TEST_F(ValidateApp, RefusesBundlesWhoseSealIsMissingOrNoLongerMatches) {
  const struct {
    const char* name;
    std::function<void(const std::filesystem::path&)> damage;
  } cases[] = {
      {"never sealed",
       [](const auto& bundle) {
         std::filesystem::remove_all(bundle / "Contents" / "_CodeSignature");
       }},
      {"executable changed",
       [](const auto& bundle) {
         testing::writeText(bundle / "Contents" / "MacOS" / "Thassarin", "#!/bin/sh\n");
       }},
      {"file added",
       [](const auto& bundle) {
         testing::writeText(bundle / "Contents" / "MacOS" / "helper", "");
       }},
  };
  int index = 0;
  for (const auto& [name, damage] : cases) {
    const auto bundle = makeGameBundle(folder / std::to_string(index++), "1.2.0");
    // Damage is applied before validation, so the seal no longer matches what is on disk.
    damage(bundle);
    EXPECT_EQ(refusal(bundle, "1.2.0"), notVerified) << name;
  }
  const auto unsealed = makeGameBundle(folder / "unsealed", "1.2.0", {.sealed = false});
  EXPECT_EQ(refusal(unsealed, "1.2.0"), notVerified);
}

// Installer::validateApp must pass the matching version, throw UpdateError for 1.2.1, and throw
// filesystem_error once Info.plist is gone.
TEST_F(ValidateApp, InstallerValidatesWithTheSameContract) {
  const Installer installer(folder / "root");
  const auto bundle = makeGameBundle(folder.path(), "1.2.0");
  EXPECT_NO_THROW(installer.validateApp(bundle, "1.2.0"));
  EXPECT_THROW(installer.validateApp(bundle, "1.2.1"), UpdateError);
  std::filesystem::remove(bundle / "Contents" / "Info.plist");
  EXPECT_THROW(installer.validateApp(bundle, "1.2.0"), std::filesystem::filesystem_error);
}

}  // namespace
}  // namespace thassarin
