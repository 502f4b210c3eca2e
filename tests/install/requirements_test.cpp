/*
 * Tests the helpers that run before installing: reading a minimum OS text and a kernel release
 * into a SystemVersion, building the manifest request URL, and checking a listing of archive entry
 * names. Each test walks a table of inputs with their expected results.
 */
#include "install/requirements.h"

#include <gtest/gtest.h>

#include "app/settings.h"
#include "platform/system_version.h"

namespace thassarin {
namespace {

TEST(RequiredSystem, ReadsTheMinimumOSLikeTheReleaseServerWritesIt) {
  // The reader is lenient. Pieces between dots that do not read wholly as a number are skipped,
  // whether they hold letters, a blank, a double sign or an overflowing value, and so are empty
  // pieces. At most three numbers are kept, and fewer than two give nothing, so "13.x.1" keeps 13
  // and 1.
  const std::pair<const char*, std::optional<SystemVersion>> cases[] = {
      {"13.0", SystemVersion{13, 0, 0}},
      {"13.4.1", SystemVersion{13, 4, 1}},
      {"13.x.1", SystemVersion{13, 1, 0}},
      {"12.3.4.5", SystemVersion{12, 3, 4}},
      {"..6...1..", SystemVersion{6, 1, 0}},
      {"+6.-1", SystemVersion{6, -1, 0}},
      {"6.+-1.2", SystemVersion{6, 2, 0}},
      {"6. 1.2", SystemVersion{6, 2, 0}},
      {"6.99999999999999999999.2", SystemVersion{6, 2, 0}},
      {"14", std::nullopt},
      {"", std::nullopt},
      {"macOS 13", std::nullopt},
      {"13.x", std::nullopt},
      {"\xEF\xBC\x91\xEF\xBC\x93.0", std::nullopt},  // fullwidth digits do not read
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(requiredSystem(text), expected) << '"' << text << '"';
  }
}

TEST(KernelRelease, GivesMajorMinorPatch) {
  // Numbers are read from the front until a piece stops being a plain number, and missing ones
  // become 0: "4.19-rc3" gives 4.19.0 and empty text gives 0.0.0.
  const std::pair<const char*, SystemVersion> cases[] = {
      {"6.1.0-27-amd64", {6, 1, 0}},
      {"5.15.153.1-microsoft-standard-WSL2", {5, 15, 153}},
      {"6.8.12", {6, 8, 12}},
      {"6.10", {6, 10, 0}},
      {"4.19-rc3", {4, 19, 0}},
      {"", {0, 0, 0}},
  };
  for (const auto& [release, expected] : cases) {
    EXPECT_EQ(parseKernelRelease(release), expected) << release;
  }
}

TEST(ManifestRequestURL, ReplacesTheWholeQueryWithTheMinuteCount) {
  const std::string base = "https://" + std::string(releaseHost) + "/thassarin/release.json";
  // 1,700,000,000 / 60 is 28,333,333.3, so the query becomes the whole minute count 28333333, and
  // any earlier query is dropped.
  EXPECT_EQ(manifestRequestURL(base, 1'700'000'000), base + "?check=28333333");
  EXPECT_EQ(manifestRequestURL(base + "?old=1&x=2", 1'700'000'000), base + "?check=28333333");
  // Same minute, same location; the next minute, the next number.
  EXPECT_EQ(manifestRequestURL(base, 1'699'999'980), manifestRequestURL(base, 1'700'000'039));
  EXPECT_EQ(manifestRequestURL(base, 1'700'000'040), base + "?check=28333334");
  EXPECT_EQ(manifestRequestURL(base, 59), base + "?check=0");
  // -61 / 60 gives -1 and not -2, so the count is truncated toward zero as C++ integer division
  // is, not floored.
  EXPECT_EQ(manifestRequestURL(base, -61), base + "?check=-1");
  EXPECT_EQ(manifestRequestURL("not a url", 0), std::nullopt);
}

TEST(SafeEntryNames, RefusesAbsoluteNamesAndParentPieces) {
  // A listing holds names separated by newlines. A name fails if it starts with "/" or has a ".."
  // piece between slashes, while "..x", "a/..b" and doubled slashes pass. The last case shows that
  // a final name without a newline is still checked.
  const std::pair<const char*, bool> cases[] = {
      {"Thassarin.app/Contents/Info.plist\n", true},
      {"a//b\n./x\n..x\na/..b/c\n", true},
      {"", true},
      {"\n\n", true},
      {"Thassarin.app/\n/Thassarin.app/x\n", false},
      {"../x\n", false},
      {"Thassarin.app/../../x\n", false},
      {"a/..\n", false},
      {"ok\n..", false},
  };
  for (const auto& [listing, safe] : cases) {
    EXPECT_EQ(safeEntryNames(listing), safe) << listing;
  }
}

}  // namespace
}  // namespace thassarin
