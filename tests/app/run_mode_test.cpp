#include "app/run_mode.h"

#include <gtest/gtest.h>

namespace thassarin {
namespace {

using Line = std::vector<std::string>;

TEST(ChooseMode, FindsFlagsAnywhereWithSelfTestFirst) {
  // Flags match only in exact lower case, in any position, element 0 included. When several
  // appear, --selftest beats --install-test, which beats --failure-test; anything else means the
  // window.
  const std::pair<Line, RunMode> cases[] = {
      {{"launcher"}, RunMode::window},
      {{"launcher", "--verbose"}, RunMode::window},
      {{"launcher", "--SELFTEST", "x"}, RunMode::window},
      {{"launcher", "--selftest", "x"}, RunMode::selfTest},
      {{"launcher", "x", "--selftest"}, RunMode::selfTest},
      {{"--selftest"}, RunMode::selfTest},
      {{"launcher", "--install-test", "r", "--selftest"}, RunMode::selfTest},
      {{"launcher", "--failure-test", "r", "--install-test"}, RunMode::installTest},
      {{"launcher", "--failure-test", "r"}, RunMode::failureTest},
  };
  for (const auto& [line, mode] : cases) {
    EXPECT_EQ(chooseMode(line), mode) << ::testing::PrintToString(line);
  }
}

TEST(ModePath, IsElementTwoTakenFromTheCurrentFolder) {
  EXPECT_EQ(modePath({"launcher", "--install-test", "/abs/root"}), "/abs/root");
  // A relative path is joined to the test process's current folder.
  EXPECT_EQ(modePath({"launcher", "--install-test", "rel/root"}),
            std::filesystem::current_path() / "rel/root");
  // Program, path, flag: element 2 is the flag itself.
  EXPECT_EQ(modePath({"launcher", "/abs/root", "--selftest"}),
            std::filesystem::current_path() / "--selftest");
  // With only two elements there is no element 2, so modePath throws std::invalid_argument instead
  // of guessing.
  EXPECT_THROW(modePath({"launcher", "--selftest"}), std::invalid_argument);
}

}  // namespace
}  // namespace thassarin
