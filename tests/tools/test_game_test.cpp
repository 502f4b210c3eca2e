// The stand-in game that test bundles carry.
#include <gtest/gtest.h>

#include "support/programs.h"
#include "support/temporary_folder.h"

namespace thassarin {
namespace {

// Two runs write to one marker file and must leave exactly two lines, each a non-empty run of
// decimal digits. A run with the argument "soon" must exit with status 2.
TEST(TestGame, AppendsOneLineWithItsProcessIdPerStartAndEndsWell) {
  const testing::TemporaryFolder folder;
  const auto marker = folder / "marker";
  const auto game = testing::builtProgram("thassarin-test-game");
  const std::map<std::string, std::string> environment = {
      {"THASSARIN_TEST_GAME_MARKER", marker.string()}, {"THASSARIN_TEST_GAME_SECONDS", "0"}};
  // Both runs must end with status 0: the first with no argument, the second with the argument
  // "0.01".
  EXPECT_EQ(testing::runProgram(game, {}, environment).status, 0);
  EXPECT_EQ(testing::runProgram(game, {"0.01"}, environment).status, 0);

  const std::string lines = testing::readText(marker);
  const auto first = lines.find('\n');
  ASSERT_NE(first, std::string::npos);
  // The second newline must be the last byte, so the file holds exactly two lines and ends in a
  // newline; for "12\n34\n", first is 2 and the second newline is at 5, which equals size 6 minus
  // 1.
  ASSERT_EQ(lines.find('\n', first + 1), lines.size() - 1) << lines;
  // The second length drops the trailing newline: for "12\n34\n" it is 6 - 2 - 2 = 2, giving "34".
  for (const std::string& pid :
       {lines.substr(0, first), lines.substr(first + 1, lines.size() - first - 2)}) {
    EXPECT_FALSE(pid.empty());
    EXPECT_EQ(pid.find_first_not_of("0123456789"), std::string::npos) << pid;
  }
  EXPECT_EQ(testing::runProgram(game, {"soon"}).status, 2);
}

}  // namespace
}  // namespace thassarin
