/*
 * Tests how Installer reads its stored receipt and computes bundle paths, using a throwaway
 * folder. The Current fixture creates a stub executable under a version's app bundle and a
 * current.json receipt beside it. current() is expected to give the receipt only when the JSON
 * reads, the version is well formed and that version's executable exists. Every other case gives
 * nothing, including a folder in the receipt's place.
 */
#include <gtest/gtest.h>

#include "app/settings.h"
#include "install/installer.h"
#include "support/programs.h"
#include "support/temporary_folder.h"

namespace thassarin {
namespace {

constexpr const char* sha = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

class Current : public ::testing::Test {
 protected:
  // Writes a stub script at app(version)/Contents/MacOS/Thassarin, the executable whose presence
  // current() needs for that version.
  void installExecutable(const std::string& version) {
    const auto macos = installer.app(version) / "Contents" / "MacOS";
    std::filesystem::create_directories(macos);
    testing::writeText(macos / "Thassarin", "#!/bin/sh\n");
  }
  void writeReceipt(const std::string& json) { testing::writeText(folder / "current.json", json); }

  testing::TemporaryFolder folder;
  Installer installer{folder.path()};
};

TEST_F(Current, IsTheStoredReceiptWhenTheVersionsExecutableExists) {
  installExecutable("1.2.3");
  // The keys are in a different order from writeReceipt's and an unknown array field is added; the
  // expected Receipt shows that neither matters.
  writeReceipt(std::string(R"({"sha256":")") + sha + R"(","version":"1.2.3","extra":[1]})");
  EXPECT_EQ(installer.current(), (Receipt{"1.2.3", sha}));
}

TEST_F(Current, IsAbsentWithoutAUsableReceiptOrExecutable) {
  EXPECT_EQ(installer.current(), std::nullopt);
  // Empty text, truncated JSON, non-JSON and a receipt without sha256 must each give nothing, and
  // so must a valid receipt whose version has no executable.
  const char* receipts[] = {
      "", "{\"version\":\"1.2.3\",", "not json", R"({"version":"1.2.3"})",
      R"({"version":"1.2.4","sha256":"s"})",  // no executable for 1.2.4
  };
  installExecutable("1.2.3");
  for (const char* receipt : receipts) {
    writeReceipt(receipt);
    EXPECT_EQ(installer.current(), std::nullopt) << receipt;
  }
  std::filesystem::remove(folder / "current.json");
  // A directory where the receipt should be must also read as no receipt, not end the test with an
  // exception.
  std::filesystem::create_directory(folder / "current.json");
  EXPECT_EQ(installer.current(), std::nullopt);
}

TEST(Installer, NeverFollowsAMalformedVersionOutOfTheVersionsFolder) {
  const testing::TemporaryFolder folder;
  // Nested, so that even "../../x" lands inside the temporary folder.
  const auto root = folder / "a" / "b";
  const Installer installer(root);
  // Each of these names a path at which an executable does exist.
  const char* versions[] = {"1.2", "1.2.3.4", "1.2.x", "../../x", "1234567.0.0"};
  for (const char* version : versions) {
    const auto macos = root / "versions" / version / "Thassarin.app" / "Contents" / "MacOS";
    std::filesystem::create_directories(macos);
    testing::writeText(macos / "Thassarin", "");
    testing::writeText(root / "current.json",
                       std::string(R"({"version":")") + version + R"(","sha256":"s"})");
    EXPECT_EQ(installer.current(), std::nullopt) << version;
  }
}

TEST(Installer, ComputesBundleLocationsWithoutTouchingTheDisk) {
  const testing::TemporaryFolder folder;
  // The root is never created: app() only joins paths, and current() on a missing root gives
  // nothing.
  const Installer installer(folder / "missing" / "root");
  EXPECT_EQ(installer.app("1.2.3"), folder / "missing/root/versions/1.2.3/Thassarin.app");
  EXPECT_EQ(installer.current(), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
  EXPECT_EQ(installer.sourceURL, "https://" + std::string(releaseHost) + "/thassarin/release.json");
  EXPECT_FALSE(installer.report);
}

}  // namespace
}  // namespace thassarin
