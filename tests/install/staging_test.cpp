/*
 * Tests the staging helpers on a temporary root: sweepStaging removes leftover staging entries,
 * and a StagingFolder makes a uniquely named folder that is gone once the object is destroyed.
 */
#include "install/staging.h"

#include <gtest/gtest.h>

#include "support/programs.h"
#include "support/temporary_folder.h"

namespace thassarin {
namespace {

TEST(Staging, SweepsExactlyTheStagingLeftovers) {
  const testing::TemporaryFolder root;
  testing::writeText(root / "staging-1", "file");
  std::filesystem::create_directories(root / "staging-ABC" / "deep");
  testing::writeText(root / "staging-ABC" / "deep" / "x", "x");
  // These must survive, so only the exact, case-sensitive "staging-" prefix marks an entry as a
  // leftover.
  for (const char* kept : {"Staging-1", "stagingX", "current.json", "versions"}) {
    testing::writeText(root / kept, "keep");
  }
  sweepStaging(root.path());
  EXPECT_FALSE(std::filesystem::exists(root / "staging-1"));
  EXPECT_FALSE(std::filesystem::exists(root / "staging-ABC"));
  for (const char* kept : {"Staging-1", "stagingX", "current.json", "versions"}) {
    EXPECT_TRUE(std::filesystem::exists(root / kept)) << kept;
  }
  // A root that does not exist must be tolerated.
  sweepStaging(root / "missing");
}

TEST(Staging, FolderHasACanonicalNameAndIsGoneAfterwards) {
  const testing::TemporaryFolder root;
  std::filesystem::path path;
  {
    const StagingFolder staging(root.path());
    path = staging.path();
    testing::writeText(path / "game.zip", "zip");
    const std::string name = path.filename().string();
    // 8 characters for "staging-" plus 36 for a UUID in uppercase hex, with dashes at offsets 16,
    // 21, 26 and 31, that is, after groups of 8, 4, 4 and 4 digits.
    ASSERT_EQ(name.size(), 8u + 36u);
    EXPECT_TRUE(name.starts_with("staging-"));
    for (std::size_t index = 8; index < name.size(); ++index) {
      const char c = name[index];
      const bool dash = index == 16 || index == 21 || index == 26 || index == 31;
      EXPECT_TRUE(dash ? c == '-' : (std::isdigit(c) || (c >= 'A' && c <= 'F'))) << name;
    }
  }
  // The folder and the file written into it are removed together when staging leaves scope.
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace thassarin
