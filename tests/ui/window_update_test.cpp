// The real launcher window against the release server of the network
// sandbox, on a private Xvfb: the update is shown while it runs, the new
// version is installed and opened and the launcher quits; closing the window
// mid-download ends the launcher at once. A screenshot of the window during
// the download is kept in the build folder.
#include <csignal>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <QImage>
#include <gtest/gtest.h>

#include "release/records.h"
#include "support/game_bundle.h"
#include "support/programs.h"
#include "support/temporary_folder.h"
#include "support/test_server.h"
#include "launcher_process.h"
#include "x_display.h"

namespace thassarin {
namespace {

using testing::eventually;

// The middle row of the progress bar's fill area, in the window's top-left
// coordinates: the bar's frame is (64, 244, 512, 18), its fill area 4 in.
constexpr int barLeft = 64 + 4;
constexpr int barRight = 64 + 512 - 4;
constexpr int barMiddle = 244 + 9;

bool filled(unsigned long colour) { return ((colour >> 8) & 0xFF) > 0x60; }

void save(const testing::Screenshot& shot, const std::filesystem::path& file) {
  QImage image(shot.width, shot.height, QImage::Format_RGB32);
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      image.setPixel(x, y, shot.pixels[static_cast<std::size_t>(y) * shot.width + x]);
    }
  }
  std::filesystem::create_directories(file.parent_path());
  ASSERT_TRUE(image.save(QString::fromStdString(file.string()))) << file;
}

class WindowUpdate : public ::testing::Test {
 protected:
  // Publishes version 1.0.0 and serves its archive with the route made for
  // the archive's size.
  void publish(const std::function<nlohmann::json(std::uintmax_t size)>& archiveRoute) {
    const auto published = server.file("/thassarin");
    const auto bundle = testing::makeGameBundle(work / "bundle", "1.0.0");
    const auto archive = published / "Thassarin-1.0.0.zip";
    std::filesystem::create_directories(published);
    testing::packGameBundle(bundle, archive);
    const auto made = testing::runProgram(
        testing::builtProgram("thassarin-publish"),
        {"manifest", "--key", THASSARIN_DEV_RELEASE_KEY, "--out",
         (published / "release.json").string(), "--version", "1.0.0", "--url",
         server.url("/thassarin/Thassarin-1.0.0.zip"), "--archive", archive.string(),
         "--minimum-os", "1.0"});
    ASSERT_EQ(made.status, 0) << made.err;
    server.route(
        {{"/thassarin/Thassarin-1.0.0.zip", archiveRoute(std::filesystem::file_size(archive))}});
  }

  // Starts the launcher and waits until its window shows part of the bar
  // filled from its left end: the download under way.
  std::optional<testing::TopLevelWindow> startAndWatchTheDownload() {
    std::filesystem::create_directories(work / "runtime");
    std::filesystem::permissions(work / "runtime", std::filesystem::perms::owner_all);
    launcher.emplace(std::map<std::string, std::string>{
                         {"DISPLAY", x.name()},
                         {"QT_QPA_PLATFORM", "xcb"},
                         {"XDG_RUNTIME_DIR", (work / "runtime").string()},
                         {"HOME", (work / "home").string()},
                         {"XDG_DATA_HOME", (work / "data").string()},
                         {"THASSARIN_TEST_GAME_MARKER", marker.string()},
                         {"THASSARIN_TEST_GAME_SECONDS", "300"}},
                     work / "launcher.log");
    std::optional<testing::TopLevelWindow> window;
    eventually([&] {
      const auto windows = x.windowsOf(launcher->pid());
      if (!windows.empty()) window = windows.front();
      return window.has_value();
    });
    if (!window) return window;
    if (!eventually([&] {
          return filled(x.pixel(*window, barLeft + 2, barMiddle)) &&
                 !filled(x.pixel(*window, barRight - 2, barMiddle));
        })) {
      return std::nullopt;
    }
    return window;
  }

  std::string log() const { return testing::readText(work / "launcher.log"); }

  testing::TestServer server;
  testing::TemporaryFolder work;
  testing::XDisplay x;
  std::filesystem::path root = work / "data" / "Fenwix" / "Thassarin";
  std::filesystem::path marker = work / "game.pid";
  std::optional<testing::LauncherProcess> launcher;
};

TEST_F(WindowUpdate, ShowsTheDownloadThenOpensTheNewVersionAndQuits) {
  // About forty pieces over four seconds.
  publish([](std::uintmax_t size) {
    return nlohmann::json{{"trickle", {size / 40 + 1, 0.1}}};
  });
  const auto window = startAndWatchTheDownload();
  ASSERT_TRUE(window) << log();
  save(x.capture(*window), std::filesystem::path(THASSARIN_SCREENSHOT_FOLDER) /
                               "launcher-window-downloading.png");

  ASSERT_TRUE(eventually([&] { return launcher->status().has_value(); }))
      << "the launcher did not quit";
  EXPECT_EQ(launcher->status(), 0) << log();
  const auto receipt = readReceipt(testing::readText(root / "current.json"));
  ASSERT_TRUE(receipt);
  EXPECT_EQ(receipt->version, "1.0.0");
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(marker); }));
  const pid_t game = std::stoi(testing::readText(marker));
  EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(game) + "/exe"),
            root / "versions" / "1.0.0" / "Thassarin.app" / "Contents" / "MacOS" / "Thassarin");
  ::kill(game, SIGKILL);
}

TEST_F(WindowUpdate, ClosingTheWindowDuringTheDownloadQuitsAtOnce) {
  // Half the archive, then nothing for an hour.
  publish([](std::uintmax_t size) { return nlohmann::json{{"stall_after", size / 2}}; });
  const auto window = startAndWatchTheDownload();
  ASSERT_TRUE(window) << log();

  x.close(*window);
  ASSERT_TRUE(eventually([&] { return launcher->status().has_value(); }))
      << "the launcher waited for the stalled download";
  EXPECT_EQ(launcher->status(), 0) << log();
  EXPECT_FALSE(std::filesystem::exists(root / "current.json"));
  EXPECT_FALSE(std::filesystem::exists(marker));
  // The transaction was cut off, not waited for: it would have removed its
  // staging folder on its way out. The next update sweeps it.
  bool staging = false;
  for (const auto& entry : std::filesystem::directory_iterator(root)) {
    staging = staging || entry.path().filename().string().starts_with("staging-");
  }
  EXPECT_TRUE(staging);
}

}  // namespace
}  // namespace thassarin
