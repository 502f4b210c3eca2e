/*
 * Tests run, which starts a program with an argument vector and returns its combined output as
 * text. Output larger than a pipe's buffer must come back whole, and standard output and standard
 * error must keep the order they were written in. Arguments must reach the program unchanged, and
 * the child must inherit the environment and working folder. A program that cannot start gives
 * std::system_error with its errno and path. One that exits non-zero or is killed gives
 * UpdateError with toolFailed. Output that is not strict UTF-8 gives the empty string.
 */
#include "transfer/command.h"

#include <cstdlib>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "release/update_error.h"
#include "support/programs.h"
#include "support/temporary_folder.h"

namespace thassarin {
namespace {

constexpr const char* toolFailed = "설치 파일을 확인하지 못했습니다. 다시 시도해 주세요.";

// /bin/sh is used only where a test needs pipes or redirection, which run does not interpret.
std::string shell(const std::string& script) { return run("/bin/sh", {"-c", script}); }

// A million bytes is more than a pipe holds, so run must keep reading while the child writes, or
// the child would block. The second call checks the same through standard error.
TEST(Run, ReturnsOutputLargerThanAPipeHoldsWhole) {
  const std::string zeros = run("/usr/bin/head", {"-c", "1000000", "/dev/zero"});
  EXPECT_EQ(zeros, std::string(1'000'000, '\0'));
  // tr turns each NUL into 'e' and sends the result to standard error; only the length is
  // compared.
  EXPECT_EQ(shell("head -c 300000 /dev/zero | tr '\\0' e >&2").size(), 300'000u);
}

TEST(Run, JoinsStandardOutputAndStandardErrorInTheOrderWritten) {
  // The expected string holds only if writes to the two streams come back in the order the child
  // made them.
  EXPECT_EQ(shell("printf one; printf two >&2; printf three; printf four >&2"), "onetwothreefour");
}

// With the format "%s|", printf reuses the format for each argument, so each argument appears
// once, followed by "|". Spaces, quotes, $HOME, *, ;, backticks and the empty argument would all
// change if a shell saw them.
TEST(Run, PassesEveryArgumentUnchangedWithoutAShell) {
  const std::vector<std::string> arguments = {"a b", "$HOME", "'q'", "\"d\"", "*",
                                              "a;b", "",      "\\n", "`id`",  "x > y"};
  std::vector<std::string> words = {"%s|"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::string expected;
  for (const auto& argument : arguments) expected += argument + "|";
  EXPECT_EQ(run("/usr/bin/printf", words), expected);
}

TEST(Run, ChildInheritsEnvironmentAndWorkingFolder) {
  const testing::TemporaryFolder folder;
  // The working folder is restored before the check, so a failing expectation does not leave the
  // process inside the temporary folder.
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  ::setenv("THASSARIN_RUN_TEST", "value with space", 1);
  const std::string output = shell("pwd; printf '%s' \"$THASSARIN_RUN_TEST\"");
  std::filesystem::current_path(previous);
  // The folder is compared in canonical form, since the path the child reports need not match
  // folder.path() textually.
  EXPECT_EQ(output, std::filesystem::canonical(folder.path()).string() + "\nvalue with space");
}

// Each case must throw std::system_error carrying the listed errno, with a message that contains
// the tool's path. Any other exception type fails the test.
TEST(Run, ToolThatCannotStartIsThePlatformError) {
  const testing::TemporaryFolder folder;
  testing::writeText(folder / "data", "not a program\n");
  ::chmod((folder / "data").c_str(), 0644);
  testing::writeText(folder / "garbage", "\x01\x02\x03 not a program");
  ::chmod((folder / "garbage").c_str(), 0755);
  const struct {
    std::filesystem::path tool;
    int error;
  } cases[] = {
      {folder / "missing", ENOENT},
      {folder / "data", EACCES},      // no execute permission
      {folder.path(), EACCES},        // a folder
      {folder / "garbage", ENOEXEC},  // executable, but no format the system runs
  };
  for (const auto& [tool, error] : cases) {
    try {
      run(tool.string(), {});
      ADD_FAILURE() << tool << " started";
    } catch (const std::system_error& failure) {
      EXPECT_EQ(failure.code().value(), error) << tool;
      EXPECT_NE(std::string(failure.what()).find(tool.string()), std::string::npos)
          << failure.what();
    } catch (const std::exception& other) {
      ADD_FAILURE() << tool << ": " << other.what();
    }
  }
}

// Exit status 1, exit status 255 and death by SIGKILL all give UpdateError with exactly
// toolFailed. Anything the script printed first does not appear in the text.
TEST(Run, ToolThatFailsOrDiesIsTheUpdateErrorAndItsOutputIsDropped) {
  for (const char* script : {"echo output; exit 1", "exit 255", "echo x; kill -9 $$"}) {
    try {
      shell(script);
      ADD_FAILURE() << script << " succeeded";
    } catch (const UpdateError& error) {
      EXPECT_EQ(error.text(), toolFailed) << script;
    }
  }
}

// For these inputs run returns "" instead of throwing. printf is given octal escapes so the tool
// writes the raw bytes.
TEST(Run, OutputThatIsNotStrictUTF8GivesTheEmptyText) {
  const struct {
    const char* escaped;  // printf's octal escapes
    bool valid;
  } cases[] = {
      {"plain ASCII\\n", true},
      {"\\355\\225\\234\\352\\270\\200", true},       // 한글
      {"\\360\\237\\216\\256", true},                 // U+1F3AE
      {"\\357\\277\\277\\364\\217\\277\\277", true},  // U+FFFF, U+10FFFF
      {"ok\\377", false},                             // a byte never used in UTF-8
      {"\\300\\200", false},                          // overlong NUL
      {"\\340\\237\\277", false},                     // overlong U+07FF
      {"\\360\\217\\277\\277", false},                // overlong U+FFFF
      {"\\355\\240\\200", false},                     // surrogate U+D800
      {"\\364\\220\\200\\200", false},                // above U+10FFFF
      {"\\352\\270", false},                          // cut short at the end
      {"\\352a\\200", false},                         // cut short in the middle
      {"\\200", false},                               // continuation without a lead
  };
  for (const auto& [escaped, valid] : cases) {
    const std::string output = run("/usr/bin/printf", {escaped});
    EXPECT_EQ(output.empty(), !valid) << escaped;
  }
  // Valid output comes back byte for byte, not merely non-empty.
  EXPECT_EQ(run("/usr/bin/printf", {"\\355\\225\\234\\352\\270\\200"}), "한글");
}

}  // namespace
}  // namespace thassarin
