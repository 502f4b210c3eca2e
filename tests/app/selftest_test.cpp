// The self-test through the real launcher binary, with fixtures made by the
// real publisher tool.
#include <gtest/gtest.h>

#include "app/settings.h"
#include "support/programs.h"
#include "support/temporary_folder.h"

namespace thassarin {
namespace {

using testing::builtProgram;
using testing::Outcome;
using testing::runProgram;

// Each test gets a fresh temporary folder. It serves as the launcher's current folder and, through
// TMPDIR, as its temporary folder, so leftovers of the self-test show up there.
class SelfTest : public ::testing::Test {
 protected:
  // Runs the launcher with its own temporary folder, so that what it leaves
  // behind there can be seen.
  Outcome launcher(const std::vector<std::string>& arguments) {
    // Created before each run, so the emptiness checks afterwards find the folder even when the
    // launcher wrote nothing in it.
    std::filesystem::create_directories(folder / "tmp");
    return runProgram(builtProgram("thassarin-launcher"), arguments,
                      {{"TMPDIR", (folder / "tmp").string()}}, folder.path());
  }

  // Signs a manifest with the given key file using the publisher tool. A key other than the dev
  // release key, or a version other than the default 0.9.0, yields a fixture the self-test must
  // reject.
  std::filesystem::path fixture(const std::string& name, const std::string& key,
                                const std::string& version = "0.9.0") {
    const auto file = folder / name;
    const Outcome made = runProgram(
        builtProgram("thassarin-publish"),
        {"manifest", "--key", key, "--out", file.string(), "--version", version, "--url",
         "https://" + std::string(releaseHost) + "/thassarin/game.zip", "--size", "10",
         "--sha256", std::string(64, 'c'), "--minimum-os", "13.0"});
    EXPECT_EQ(made.status, 0) << made.err;
    return file;
  }

  // A failing run exits with 1, prints nothing to standard output and exactly the given line to
  // standard error.
  void expectFailure(const Outcome& outcome, const std::string& line) {
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, line + "\n");
  }

  testing::TemporaryFolder folder;
};

TEST_F(SelfTest, PassesOnTheBuiltFixtureAndLeavesNoTemporaryFolder) {
  // The fixture path comes from the build. The temporary folder must be empty afterwards, so the
  // self-test removes every temporary file it made before it exits.
  const Outcome outcome = launcher({"--selftest", THASSARIN_SELFTEST_FIXTURE});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, "UPDATER_SELFTEST_PASS: 13\n");
  EXPECT_EQ(outcome.err, "");
  EXPECT_TRUE(std::filesystem::is_empty(folder / "tmp"));
}

TEST_F(SelfTest, ReadsARelativeFixturePathFromTheCurrentFolder) {
  fixture("fixture.json", THASSARIN_DEV_RELEASE_KEY);
  // A bare file name resolves against the launcher's current folder, which is the test's temporary
  // folder where fixture wrote the file.
  EXPECT_EQ(launcher({"--selftest", "fixture.json"}).out, "UPDATER_SELFTEST_PASS: 13\n");
}

TEST_F(SelfTest, FailsCheckNineOnAFixtureThatIsNotTheTrustedOne) {
  const Outcome key = runProgram(builtProgram("thassarin-publish"),
                                 {"keygen", (folder / "other.pem").string()});
  ASSERT_EQ(key.status, 0) << key.err;
  EXPECT_EQ(key.out.size(), 45u);  // 44 characters of base64 and a line feed

  // Signed with the freshly generated key instead of the dev release key.
  const auto foreign = fixture("foreign.json", (folder / "other.pem").string());
  expectFailure(launcher({"--selftest", foreign.string()}),
                R"(UpdateError(text: "selftest 9 failed"))");
  // Signed with the right key but for 0.9.1, which check 9 refuses just as it refuses the foreign
  // key.
  const auto wrongVersion = fixture("newer.json", THASSARIN_DEV_RELEASE_KEY, "0.9.1");
  expectFailure(launcher({"--selftest", wrongVersion.string()}),
                R"(UpdateError(text: "selftest 9 failed"))");
  // Both failed runs must still have removed their temporary files.
  EXPECT_TRUE(std::filesystem::is_empty(folder / "tmp"));
}

TEST_F(SelfTest, EndsOrderlyWithoutAReadableFixture) {
  const Outcome missing = launcher({"--selftest", "/missing"});
  // The launcher writes the filesystem error's own description as its one line, with the path in
  // brackets.
  expectFailure(missing, "filesystem error: cannot open file: No such file or directory [/missing]");

  // Without a path, the test fixes only that the failure is reported on a single line, not the
  // exact words.
  const Outcome noPath = launcher({"--selftest"});
  EXPECT_EQ(noPath.status, 1);
  EXPECT_EQ(noPath.out, "");
  EXPECT_EQ(std::count(noPath.err.begin(), noPath.err.end(), '\n'), 1);
}

TEST_F(SelfTest, EndsOrderlyWhenTheFixtureHoldsAValueThatIsNoText) {
  // Verification ignores the extra key, so check 9 passes and the rewrite of
  // the envelope is the step that cannot be done.
  auto text = testing::readText(fixture("fixture.json", THASSARIN_DEV_RELEASE_KEY));
  // Inserts the key right after the opening brace, so the text stays valid JSON.
  text.insert(1, R"("comment":[1],)");
  testing::writeText(folder / "odd.json", text);
  const Outcome outcome = launcher({"--selftest", (folder / "odd.json").string()});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1);
  // The failure must not be reported as a self-test check failing, since the checks themselves
  // passed.
  EXPECT_EQ(outcome.err.find("selftest"), std::string::npos) << outcome.err;
}

}  // namespace
}  // namespace thassarin
