/*
 * Tests the platform layer against real files and processes: reading text values from a bundle's
 * Info.plist in XML and binary form, mapping an executable path to its .app folder, finding a
 * running bundle by its identifier, and starting a bundle's executable detached. `RunningBundle`
 * spawns a bundle's executable and waits until `/proc/<pid>/exe` names it, so `applicationRunning`
 * can see it; `stop` or the destructor kills and reaps it. The `eventually` helper polls each
 * condition for these waits. The `openApplication` tests copy a built probe program into a bundle
 * and read the nine-line report that appears as `started` in the test folder.
 */
#include <chrono>
#include <csignal>
#include <map>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/settings.h"
#include "platform/info_plist.h"
#include "platform/open_app.h"
#include "platform/running_apps.h"
#include "transfer/property_list.h"
#include "support/game_bundle.h"
#include "support/programs.h"
#include "support/temporary_folder.h"

namespace thassarin {
namespace {

// Waits, without a deadline of its own, until the condition holds or a
// generous bound passes; the tests check the result, not the time.
template <typename Condition>
bool eventually(Condition condition) {
  // 2000 tries with 10 ms sleeps bound the wait near 20 seconds, plus the time the checks
  // themselves take.
  for (int i = 0; i < 2000; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // One last check after the final sleep, so a condition that turned true during it still counts.
  return condition();
}

// Both passes must agree: only text values come back, so the integer `CFBundleVersion` gives
// nullopt, as an absent key does.
TEST(InfoPlist, ReadsTextValuesOfXmlAndBinaryLists) {
  testing::TemporaryFolder folder;
  for (const bool binary : {false, true}) {
    const auto bundle = testing::makeGameBundle(
        folder.path(), "1.2.3",
        {.name = binary ? "B.app" : "X.app",
         .binaryInfoPlist = binary,
         .sealed = false,
         .info = {{"CFBundleExecutable", testing::InfoValue{"게임"}},
                  {"CFBundleVersion", testing::InfoValue{std::int64_t{7}}}}});
    // The identifier is not set in `.info` here, so it is whatever `makeGameBundle` writes by
    // default, expected to be `gameBundleID`.
    EXPECT_EQ(infoPlistString(bundle, "CFBundleIdentifier"), std::string(gameBundleID));
    EXPECT_EQ(infoPlistString(bundle, "CFBundleExecutable"), "게임");
    EXPECT_EQ(infoPlistString(bundle, "CFBundleVersion"), std::nullopt) << "not a text";
    EXPECT_EQ(infoPlistString(bundle, "CFBundleName"), std::nullopt) << "missing";
  }
}

// Malformed content must throw `PropertyListError`, while a missing bundle passes the filesystem's
// own error on; a valid list whose top is an array rather than a dictionary is not an error and
// just has no value.
TEST(InfoPlist, RefusesWhatIsNoPropertyListAndPassesFileErrorsOn) {
  testing::TemporaryFolder folder;
  const auto plist = folder / "A.app" / "Contents" / "Info.plist";
  std::filesystem::create_directories(plist.parent_path());
  // The third input starts with the binary property list header but has no valid body, so the
  // binary reader is reached and must fail too.
  for (const std::string bytes : {"", "not a property list", "bplist00garbage"}) {
    testing::writeText(plist, bytes);
    EXPECT_THROW(infoPlistString(folder / "A.app", "CFBundleIdentifier"), PropertyListError)
        << bytes;
  }
  testing::writeText(plist,
                     "<?xml version=\"1.0\"?><plist version=\"1.0\"><array>"
                     "<string>CFBundleIdentifier</string></array></plist>");
  EXPECT_EQ(infoPlistString(folder / "A.app", "CFBundleIdentifier"), std::nullopt);
  EXPECT_THROW(infoPlistString(folder / "Missing.app", "CFBundleIdentifier"),
               std::filesystem::filesystem_error);
}

// Only `<name>.app/Contents/MacOS/<executable>` with a non-empty name before `.app` maps to a
// bundle; a trailing " (deleted)", as `/proc` shows for a removed executable, is tolerated, while
// extra folders, another folder than `MacOS` or no `.app` suffix give nullopt.
TEST(BundleOfExecutable, IsTheAppFolderTwoLevelsAboveMacOS) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"/r/versions/1.0.0/Thassarin.app/Contents/MacOS/Thassarin", "/r/versions/1.0.0/Thassarin.app"},
      {"/a/Game.app/Contents/MacOS/Game (deleted)", "/a/Game.app"},
      {"/a/Game.app/Contents/Helpers/Game", std::nullopt},
      {"/a/Game.app/Contents/MacOS/sub/Game", std::nullopt},
      {"/a/Game/Contents/MacOS/Game", std::nullopt},
      {"/a/.app/Contents/MacOS/Game", std::nullopt},
      {"/usr/bin/sleep", std::nullopt},
      {"/Contents/MacOS/x", std::nullopt},
  };
  for (const auto& [executable, bundle] : cases) {
    const auto got = bundleOfExecutable(executable);
    // Comparing as optional strings makes a wrong path and a wrong nullopt both show in the
    // failure message.
    EXPECT_EQ(got ? std::optional(got->string()) : std::nullopt, bundle) << executable;
  }
}

// The test game running from a bundle with this identifier.
class RunningBundle {
 public:
  // Builds a bundle carrying only the given identifier in its Info.plist and starts its
  // `Thassarin` executable with "600" as its one argument.
  RunningBundle(const std::filesystem::path& folder, const std::string& name,
                const std::string& identifier, bool binary) {
    bundle_ = testing::makeGameBundle(
        folder, "1.0.0",
        {.name = name,
         .binaryInfoPlist = binary,
         .sealed = false,
         .info = {{"CFBundleIdentifier", testing::InfoValue{identifier}}}});
    const auto executable = bundle_ / "Contents" / "MacOS" / "Thassarin";
    std::string program = executable.string();
    // `posix_spawn` takes `char* const` arguments, so the strings are kept in writable arrays.
    char seconds[] = "600";
    char* argv[] = {program.data(), seconds, nullptr};
    const int spawned = posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, environ);
    if (spawned != 0) throw std::system_error(spawned, std::generic_category(), "posix_spawn");
    // Between spawn and exec the link still names this test program; waiting until it names the
    // bundle's executable means the lookup below sees the game. A timeout is ignored here and left
    // to the test's own expectations.
    const auto link = "/proc/" + std::to_string(pid_) + "/exe";
    eventually([&] {
      std::error_code error;
      // The `error_code` overload returns an empty path instead of throwing while the link cannot
      // be read yet.
      return std::filesystem::read_symlink(link, error) == executable;
    });
  }
  RunningBundle(const RunningBundle&) = delete;
  RunningBundle& operator=(const RunningBundle&) = delete;
  // Stopping in the destructor kills and reaps the child even when an assertion ends the test
  // early.
  ~RunningBundle() { stop(); }

  const std::filesystem::path& bundle() const { return bundle_; }

  // Running it twice is harmless: `pid_` becomes -1 after the child is reaped, so a later call or
  // the destructor never signals a number the system may have reused.
  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  std::filesystem::path bundle_;
  pid_t pid_ = -1;
};

// The identifier carries this process's id so concurrent runs cannot find each other's games; the
// longer and the one-character-shorter identifiers must not match, so only an exact match counts.
TEST(ApplicationRunning, FindsARunningBundleByItsIdentifier) {
  testing::TemporaryFolder folder;
  const std::string id = "test.thassarin.running." + std::to_string(::getpid());
  for (const bool binary : {false, true}) {
    RunningBundle game(folder.path(), binary ? "B.app" : "X.app", id, binary);
    EXPECT_TRUE(applicationRunning(id));
    EXPECT_FALSE(applicationRunning(id + ".other"));
    EXPECT_FALSE(applicationRunning(id.substr(0, id.size() - 1)));
    game.stop();
    EXPECT_FALSE(applicationRunning(id));
  }
}

// One process runs with a garbage Info.plist, the other lost its Info.plist after it started; the
// lookup must skip both without throwing, so neither identifier is found.
TEST(ApplicationRunning, SkipsProcessesWhoseInfoPlistCannotBeRead) {
  testing::TemporaryFolder folder;
  const std::string id = "test.thassarin.unreadable." + std::to_string(::getpid());
  RunningBundle broken(folder.path(), "Broken.app", "x", false);
  testing::writeText(broken.bundle() / "Contents" / "Info.plist", "garbage");
  RunningBundle game(folder.path(), "Game.app", id, false);
  std::filesystem::remove(game.bundle() / "Contents" / "Info.plist");
  EXPECT_FALSE(applicationRunning(id));
  EXPECT_FALSE(applicationRunning("x"));
}

// A stray descriptor, a blocked `SIGUSR2` and an ignored `SIGUSR1` are in place only while
// `openApplication` runs. The report must give its own process and session as the same number,
// `/dev/null` for the three standard streams, then "none", "unblocked", "default" and "/".
TEST(OpenApplication, StartsTheNamedExecutableDetachedWithNothingInherited) {
  testing::TemporaryFolder folder;
  const auto bundle = folder / "Game.app";
  // A descriptor this process forgot to mark close-on-exec, a blocked and an
  // ignored signal: the game must get none of them.
  const int leaked = ::open("/dev/null", O_RDONLY);
  // A number below 3 would be a standard stream rather than an extra descriptor, and the check
  // would be meaningless.
  ASSERT_GE(leaked, 3);
  sigset_t blocked;
  sigset_t previous;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR2);
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &blocked, &previous), 0);
  const auto oldHandler = std::signal(SIGUSR1, SIG_IGN);

  testing::makeGameBundle(folder.path(), "1.0.0",
                          {.name = "Game.app",
                           .sealed = false,
                           .info = {{"CFBundleExecutable", testing::InfoValue{"Run Game"}}}});
  const auto probe = bundle / "Contents" / "MacOS" / "Run Game";
  // An executable name with a space, taken from `CFBundleExecutable` instead of the default
  // `Thassarin`, shows the name is read from Info.plist.
  std::filesystem::copy_file(testing::builtProgram("ui_game_probe"), probe);
  openApplication(bundle);

  // Restored right after the start, so the rest of the test process runs with its usual signal
  // state.
  std::signal(SIGUSR1, oldHandler);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  ::close(leaked);

  const auto out = folder / "started";
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(out); })) << "the game never ran";
  std::istringstream report(testing::readText(out));
  std::vector<std::string> lines;
  for (std::string line; std::getline(report, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 9u);
  ::waitpid(std::stoi(lines[0]), nullptr, 0);
  EXPECT_EQ(lines[1], lines[0]) << "a session of its own";
  EXPECT_EQ(lines[2], "/dev/null");
  EXPECT_EQ(lines[3], "/dev/null");
  EXPECT_EQ(lines[4], "/dev/null");
  EXPECT_EQ(lines[5], "none");
  EXPECT_EQ(lines[6], "unblocked");
  EXPECT_EQ(lines[7], "default");
  EXPECT_EQ(lines[8], "/");
}

// Each case builds a fresh bundle, spoils either its executable file or its `CFBundleExecutable`
// entry (nullopt removes the entry), and requires that starting it throws.
TEST(OpenApplication, FailsWhenTheExecutableCannotBeStarted) {
  using Info = std::map<std::string, std::optional<testing::InfoValue>>;
  struct Case {
    Info info;
    std::optional<std::filesystem::perms> mode;  // of Contents/MacOS/Thassarin; none: removed
    const char* why;
  };
  const auto all = std::filesystem::perms::owner_all;
  const auto readWrite = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
  const Case cases[] = {
      {{}, std::nullopt, "missing executable"},
      {{}, readWrite, "not executable"},
      {{{"CFBundleExecutable", std::nullopt}}, all, "no executable named"},
      {{{"CFBundleExecutable", testing::InfoValue{std::int64_t{1}}}}, all, "not a text"},
      {{{"CFBundleExecutable", testing::InfoValue{"../../Thassarin"}}}, all, "a path, not a name"},
      {{{"CFBundleExecutable", testing::InfoValue{".."}}}, all, "a parent folder"},
      {{{"CFBundleExecutable", testing::InfoValue{""}}}, all, "an empty name"},
  };
  for (const auto& [info, mode, why] : cases) {
    testing::TemporaryFolder folder;
    const auto bundle =
        testing::makeGameBundle(folder.path(), "1.0.0", {.sealed = false, .info = info});
    const auto executable = bundle / "Contents" / "MacOS" / "Thassarin";
    // Where "../../Thassarin" would lead: a game that would start.
    std::filesystem::copy_file(executable, bundle / "Thassarin");
    // A mode keeps the file but changes its permissions; no mode deletes it.
    if (mode) {
      std::filesystem::permissions(executable, *mode);
    } else {
      std::filesystem::remove(executable);
    }
    EXPECT_ANY_THROW(openApplication(bundle)) << why;
  }
  testing::TemporaryFolder folder;
  // A bundle that does not exist must surface the filesystem's own error type.
  EXPECT_THROW(openApplication(folder / "Missing.app"), std::filesystem::filesystem_error);
}

}  // namespace
}  // namespace thassarin
