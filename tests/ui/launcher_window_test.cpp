// The real launcher in window mode on a private X server: the per-user
// single-instance lock and the alerts that end the launcher without a window.
#include <csignal>
#include <map>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/settings.h"
#include "release/records.h"
#include "support/game_bundle.h"
#include "support/programs.h"
#include "support/temporary_folder.h"
#include "support/test_server.h"
#include "launcher_process.h"
#include "x_display.h"

namespace thassarin {
namespace {

const std::string windowTitle = "타사린 · 라벤하임";

using testing::eventually;
using Launcher = testing::LauncherProcess;

class LauncherWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    x_.emplace();
    std::filesystem::create_directories(folder_ / "runtime");
    std::filesystem::permissions(folder_ / "runtime", std::filesystem::perms::owner_all);
  }

  std::map<std::string, std::string> environment() const {
    return {{"DISPLAY", x_->name()},
            {"QT_QPA_PLATFORM", "xcb"},
            {"XDG_RUNTIME_DIR", (folder_ / "runtime").string()},
            {"HOME", (folder_ / "home").string()},
            {"XDG_DATA_HOME", (folder_ / "data").string()}};
  }

  std::filesystem::path root() const { return folder_ / "data" / "Fenwix" / "Thassarin"; }
  std::filesystem::path log(const std::string& name) const { return folder_ / (name + ".log"); }

  // The launcher's one window, once it is shown.
  std::optional<testing::TopLevelWindow> launcherWindow(Launcher& launcher) {
    std::optional<testing::TopLevelWindow> found;
    eventually([&] {
      for (const auto& window : x_->windowsOf(launcher.pid())) {
        if (!window.dialog) found = window;
      }
      return found.has_value() || launcher.status().has_value();
    });
    return found;
  }

  // The alert of a launcher that must show nothing else, once it is shown.
  std::optional<testing::TopLevelWindow> alertOnly(Launcher& launcher) {
    std::optional<testing::TopLevelWindow> alert;
    std::optional<testing::TopLevelWindow> other;
    eventually([&] {
      for (const auto& window : x_->windowsOf(launcher.pid())) {
        (window.dialog ? alert : other) = window;
      }
      return alert.has_value() || other.has_value() || launcher.status().has_value();
    });
    EXPECT_FALSE(other) << "a window other than the alert: " << other->title;
    return alert;
  }

  // Whether some other open file description holds a lock on the file.
  static bool locked(const std::filesystem::path& file) {
    const int descriptor = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    if (descriptor < 0) return false;
    const bool held = ::flock(descriptor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(descriptor);
    return held;
  }

  testing::TemporaryFolder folder_;
  std::optional<testing::XDisplay> x_;
};

// The open flags of the process's descriptor on this file, from /proc.
std::optional<unsigned long> descriptorFlags(pid_t process, const std::filesystem::path& file) {
  const std::filesystem::path fds = "/proc/" + std::to_string(process) + "/fd";
  for (const auto& entry : std::filesystem::directory_iterator(fds)) {
    std::error_code error;
    if (std::filesystem::read_symlink(entry.path(), error) != file) continue;
    const std::string info = testing::readText("/proc/" + std::to_string(process) + "/fdinfo/" +
                                               entry.path().filename().string());
    const auto at = info.find("flags:");
    if (at != std::string::npos) return std::stoul(info.substr(at + 6), nullptr, 8);
  }
  return std::nullopt;
}

TEST_F(LauncherWindow, SecondLauncherShowsTheAlertAndQuitsWhileTheFirstKeepsItsLock) {
  Launcher first(environment(), log("first"));
  const auto window = launcherWindow(first);
  ASSERT_TRUE(window) << testing::readText(log("first"));
  EXPECT_EQ(window->title, windowTitle);
  EXPECT_EQ(window->width, 640);
  EXPECT_EQ(window->height, 440);

  const auto lockFile = root() / "launcher.lock";
  struct stat status {};
  ASSERT_EQ(::stat(lockFile.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  EXPECT_TRUE(locked(lockFile));
  // The game and the tools are the launcher's children: they must not inherit
  // the lock's descriptor, or the lock would outlive the launcher.
  const auto flags = descriptorFlags(first.pid(), lockFile);
  ASSERT_TRUE(flags);
  EXPECT_NE(*flags & O_CLOEXEC, 0u);

  Launcher second(environment(), log("second"));
  const auto alert = alertOnly(second);
  ASSERT_TRUE(alert) << testing::readText(log("second"));
  EXPECT_FALSE(second.status()) << "the alert waits for the player";

  x_->close(*alert);
  ASSERT_TRUE(eventually([&] { return second.status().has_value(); }));
  EXPECT_EQ(second.status(), 0) << testing::readText(log("second"));

  EXPECT_FALSE(first.status());
  EXPECT_EQ(x_->windowsOf(first.pid()).size(), 1u);
  EXPECT_TRUE(locked(lockFile));
}

TEST_F(LauncherWindow, LockLeftByAKilledLauncherDoesNotBlock) {
  std::filesystem::create_directories(root());
  const auto lockFile = root() / "launcher.lock";
  testing::writeText(lockFile, "left behind");
  std::filesystem::permissions(lockFile, std::filesystem::perms::owner_read |
                                             std::filesystem::perms::owner_write |
                                             std::filesystem::perms::group_read);
  {
    Launcher crashed(environment(), log("crashed"));
    ASSERT_TRUE(launcherWindow(crashed)) << testing::readText(log("crashed"));
    crashed.stop(SIGKILL);
  }
  EXPECT_FALSE(locked(lockFile));

  Launcher next(environment(), log("next"));
  const auto window = launcherWindow(next);
  ASSERT_TRUE(window) << testing::readText(log("next"));
  EXPECT_EQ(window->title, windowTitle);
  EXPECT_TRUE(locked(lockFile));
  // An existing lock file is used as it is.
  EXPECT_EQ(testing::readText(lockFile), "left behind");
  struct stat status {};
  ASSERT_EQ(::stat(lockFile.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST_F(LauncherWindow, WithoutADataFolderSaysSoAndQuits) {
  auto variables = environment();
  variables.erase("HOME");
  variables.erase("XDG_DATA_HOME");
  Launcher launcher(variables, log("nowhere"));
  const auto alert = alertOnly(launcher);
  ASSERT_TRUE(alert) << testing::readText(log("nowhere"));
  x_->close(*alert);
  ASSERT_TRUE(eventually([&] { return launcher.status().has_value(); }));
  EXPECT_EQ(launcher.status(), 1);
}

// The left edges of the offline and retry buttons, in the window's top-left
// coordinates: gold while the button is shown, dark green while it is hidden.
constexpr int offlineX = 148 + 2;
constexpr int retryX = 336 + 2;
constexpr int offlineY = 440 - 38 - 21;

bool golden(unsigned long colour) { return (colour >> 16) > 0x40; }

TEST_F(LauncherWindow, OfflinePlayOpensTheGameWhichKeepsNoLockAfterTheLauncherQuits) {
  const auto versions = root() / "versions" / "1.0.0";
  testing::makeGameBundle(versions, "1.0.0");
  testing::writeText(root() / "current.json", writeReceipt({"1.0.0", std::string(64, 'a')}));
  const auto marker = folder_ / "game.pid";
  auto variables = environment();
  variables["THASSARIN_TEST_GAME_MARKER"] = marker.string();
  variables["THASSARIN_TEST_GAME_SECONDS"] = "300";

  Launcher launcher(variables, log("launcher"));
  const auto window = launcherWindow(launcher);
  ASSERT_TRUE(window) << testing::readText(log("launcher"));
  // The release server has no manifest, so the update fails; with a version
  // installed, the offline button appears.
  ASSERT_TRUE(eventually([&] { return golden(x_->pixel(*window, offlineX, offlineY)); }))
      << testing::readText(log("launcher"));
  x_->click(*window, offlineX + 80, offlineY);

  ASSERT_TRUE(eventually([&] { return launcher.status().has_value(); }))
      << "the launcher did not quit after opening the game";
  EXPECT_EQ(launcher.status(), 0) << testing::readText(log("launcher"));
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(marker); }));
  const pid_t game = std::stoi(testing::readText(marker));
  struct GameProcess {
    pid_t pid;
    ~GameProcess() { ::kill(pid, SIGKILL); }
  } running{game};
  EXPECT_EQ(::kill(game, 0), 0) << "the game ends with the launcher";

  // The game runs on without the launcher's lock: the next launcher opens its
  // window, and finds the game running, so it offers no offline play and
  // touches neither the release server nor the install.
  EXPECT_FALSE(locked(root() / "launcher.lock"));
  const testing::TestServer server;
  const auto requestsBefore = server.requests();
  Launcher next(variables, log("next"));
  const auto nextWindow = launcherWindow(next);
  ASSERT_TRUE(nextWindow) << testing::readText(log("next"));
  EXPECT_TRUE(locked(root() / "launcher.lock"));
  // Retry without offline play is shown only while the game runs: after a
  // failed update both buttons appear at once.
  ASSERT_TRUE(eventually([&] { return golden(x_->pixel(*nextWindow, retryX, offlineY)); }));
  EXPECT_FALSE(golden(x_->pixel(*nextWindow, offlineX, offlineY)));
  EXPECT_EQ(server.requests(), requestsBefore);
  for (const auto& entry : std::filesystem::directory_iterator(root())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("staging-")) << entry.path();
  }
}

}  // namespace
}  // namespace thassarin
