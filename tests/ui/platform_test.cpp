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

#include "bundle_fixture.h"
#include "platform/info_plist.h"
#include "platform/open_app.h"
#include "platform/running_apps.h"
#include "support/programs.h"
#include "support/temporary_folder.h"

namespace thassarin {
namespace {

using testing::PlistFormat;

// Waits, without a deadline of its own, until the condition holds or a
// generous bound passes; the tests check the result, not the time.
template <typename Condition>
bool eventually(Condition condition) {
  for (int i = 0; i < 2000; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return condition();
}

TEST(InfoPlist, ReadsTextValuesOfXmlAndBinaryLists) {
  testing::TemporaryFolder folder;
  for (const auto format : {PlistFormat::xml, PlistFormat::binary}) {
    const auto bundle = folder / (format == PlistFormat::xml ? "X.app" : "B.app");
    testing::writeInfoPlist(bundle, {{"CFBundleIdentifier", "com.example.game"},
                                     {"CFBundleExecutable", "게임"}},
                            format);
    EXPECT_EQ(infoPlistString(bundle, "CFBundleIdentifier"), "com.example.game");
    EXPECT_EQ(infoPlistString(bundle, "CFBundleExecutable"), "게임");
    EXPECT_EQ(infoPlistString(bundle, "CFBundleVersion"), std::nullopt);
  }
  const auto numbers = folder / "N.app";
  std::filesystem::create_directories(numbers / "Contents");
  testing::writeText(numbers / "Contents" / "Info.plist",
                     "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                     "<key>CFBundleIdentifier</key><integer>7</integer></dict></plist>");
  EXPECT_EQ(infoPlistString(numbers, "CFBundleIdentifier"), std::nullopt);
}

TEST(InfoPlist, RefusesWhatIsNoDictionaryAndPassesFileErrorsOn) {
  testing::TemporaryFolder folder;
  const std::string contents[] = {
      "", "not a property list", "bplist00garbage",
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>x</string></array></plist>"};
  for (const auto& bytes : contents) {
    std::filesystem::create_directories(folder / "A.app" / "Contents");
    testing::writeText(folder / "A.app" / "Contents" / "Info.plist", bytes);
    EXPECT_THROW(infoPlistString(folder / "A.app", "CFBundleIdentifier"), std::runtime_error)
        << bytes;
  }
  EXPECT_THROW(infoPlistString(folder / "Missing.app", "CFBundleIdentifier"),
               std::filesystem::filesystem_error);
}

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
    EXPECT_EQ(got ? std::optional(got->string()) : std::nullopt, bundle) << executable;
  }
}

// A real process running an executable inside a bundle: a copy of sleep.
class RunningBundle {
 public:
  RunningBundle(const std::filesystem::path& bundle, const std::string& identifier,
                PlistFormat format) {
    testing::writeInfoPlist(bundle, {{"CFBundleIdentifier", identifier}}, format);
    const auto executable =
        testing::writeExecutable(bundle, "Game", testing::readText("/bin/sleep"));
    std::string program = executable.string();
    char seconds[] = "600";
    char* argv[] = {program.data(), seconds, nullptr};
    const int spawned = posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, environ);
    if (spawned != 0) throw std::system_error(spawned, std::generic_category(), "posix_spawn");
    const auto link = "/proc/" + std::to_string(pid_) + "/exe";
    eventually([&] {
      std::error_code error;
      return std::filesystem::read_symlink(link, error) == executable;
    });
  }
  RunningBundle(const RunningBundle&) = delete;
  RunningBundle& operator=(const RunningBundle&) = delete;
  ~RunningBundle() { stop(); }

  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

TEST(ApplicationRunning, FindsARunningBundleByItsIdentifier) {
  testing::TemporaryFolder folder;
  const std::string id = "test.thassarin.running." + std::to_string(::getpid());
  for (const auto format : {PlistFormat::xml, PlistFormat::binary}) {
    RunningBundle game(folder / "Game.app", id, format);
    EXPECT_TRUE(applicationRunning(id));
    EXPECT_FALSE(applicationRunning(id + ".other"));
    EXPECT_FALSE(applicationRunning(id.substr(0, id.size() - 1)));
    game.stop();
    EXPECT_FALSE(applicationRunning(id));
    std::filesystem::remove_all(folder / "Game.app");
  }
}

TEST(ApplicationRunning, SkipsProcessesWhoseInfoPlistCannotBeRead) {
  testing::TemporaryFolder folder;
  const std::string id = "test.thassarin.unreadable." + std::to_string(::getpid());
  RunningBundle broken(folder / "Broken.app", "x", PlistFormat::xml);
  testing::writeText(folder / "Broken.app" / "Contents" / "Info.plist", "garbage");
  RunningBundle game(folder / "Game.app", id, PlistFormat::xml);
  std::filesystem::remove(folder / "Game.app" / "Contents" / "Info.plist");
  EXPECT_FALSE(applicationRunning(id));
  EXPECT_FALSE(applicationRunning("x"));
}

TEST(OpenApplication, StartsTheNamedExecutableDetachedWithNothingInherited) {
  testing::TemporaryFolder folder;
  const auto bundle = folder / "Game.app";
  // A descriptor this process forgot to mark close-on-exec, a blocked and an
  // ignored signal: the game must get none of them.
  const int leaked = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(leaked, 3);
  sigset_t blocked;
  sigset_t previous;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR2);
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &blocked, &previous), 0);
  const auto oldHandler = std::signal(SIGUSR1, SIG_IGN);

  testing::writeInfoPlist(bundle, {{"CFBundleExecutable", "Run Game"}});
  testing::writeExecutable(bundle, "Run Game",
                           testing::readText(testing::builtProgram("ui_game_probe")));
  openApplication(bundle);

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

TEST(OpenApplication, FailsWhenTheExecutableCannotBeStarted) {
  struct Case {
    std::map<std::string, std::string> plist;
    bool executable;
    std::filesystem::perms mode;
    const char* why;
  };
  const auto all = std::filesystem::perms::owner_all;
  const auto readWrite = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
  const Case cases[] = {
      {{{"CFBundleExecutable", "Game"}}, false, all, "missing executable"},
      {{{"CFBundleExecutable", "Game"}}, true, readWrite, "not executable"},
      {{{"CFBundleIdentifier", "x"}}, true, all, "no executable named"},
      {{{"CFBundleExecutable", "../../Game"}}, true, all, "a path, not a name"},
      {{{"CFBundleExecutable", ".."}}, true, all, "a parent folder"},
      {{{"CFBundleExecutable", ""}}, true, all, "an empty name"},
  };
  for (const auto& [plist, executable, mode, why] : cases) {
    testing::TemporaryFolder folder;
    const auto bundle = folder / "Game.app";
    testing::writeInfoPlist(bundle, plist);
    std::filesystem::create_directories(bundle / "Contents" / "MacOS");
    if (executable) {
      const auto file = testing::writeExecutable(bundle, "Game", "#!/bin/sh\n");
      std::filesystem::permissions(file, mode);
      // Where "../../Game" would lead.
      std::filesystem::copy_file(file, bundle / "Game");
    }
    EXPECT_ANY_THROW(openApplication(bundle)) << why;
  }
  testing::TemporaryFolder folder;
  EXPECT_THROW(openApplication(folder / "Missing.app"), std::filesystem::filesystem_error);
}

}  // namespace
}  // namespace thassarin
