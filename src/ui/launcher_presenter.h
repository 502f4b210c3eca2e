// The update and launch flow of the launcher window, free of any toolkit: what
// the window shows in each state, when the update runs, what a report, a
// failure and a launch change. The window, the installation and the rest of
// the system are reached through the three interfaces below, so the flow runs
// the same in the launcher and in tests.
#pragma once

#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "install/installer.h"
#include "release/records.h"

namespace thassarin {

// What the flow changes in the window.
class LauncherView {
 public:
  virtual ~LauncherView() = default;
  virtual void setStatus(const std::string& text) = 0;
  virtual void setDetail(const std::string& text) = 0;
  virtual void setRetryVisible(bool visible) = 0;
  virtual void setOfflineVisible(bool visible) = 0;
  // The progress bar: its indeterminate flag, its pulse, its value (0 to 100).
  virtual void setBarIndeterminate(bool indeterminate) = 0;
  virtual void startBarAnimation() = 0;
  virtual void stopBarAnimation() = 0;
  virtual void setBarValue(double value) = 0;
};

// The installation the flow works on; in the launcher, its Installer.
class GameInstallation {
 public:
  virtual ~GameInstallation() = default;
  // Replaces the status callback of update().
  virtual void setReport(Installer::Report report) = 0;
  virtual std::filesystem::path update() = 0;
  virtual std::optional<Receipt> current() const = 0;
  virtual std::filesystem::path app(std::string_view version) const = 0;
  virtual void validateApp(const std::filesystem::path& bundle, std::string_view version) const = 0;
};

// Threads, other processes and the end of the launcher.
class LauncherSystem {
 public:
  virtual ~LauncherSystem() = default;
  virtual bool applicationRunning(std::string_view bundleIdentifier) = 0;
  // Runs the work on a thread of its own.
  virtual void runInBackground(std::function<void()> work) = 0;
  // Runs the step later on the window's thread; steps run one at a time in the
  // order they were handed in, from whichever thread.
  virtual void runOnMain(std::function<void()> step) = 0;
  // Opens the application bundle; throws when it cannot be started.
  virtual void open(const std::filesystem::path& bundle) = 0;
  // Ends the launcher.
  virtual void quit() = 0;
};

// Every operation runs on the window's thread. The flow keeps no state of its
// own: the window's state is what the view shows. At most one update runs at a
// time because the retry button, the only way to start another, stays hidden
// from the start of an update until its failure is shown.
class LauncherPresenter {
 public:
  LauncherPresenter(LauncherView& view, GameInstallation& installation, LauncherSystem& system);

  // With the game running: asks the player to quit it, and does nothing else.
  // Otherwise hides both buttons and runs the update in the background; its
  // reports and its outcome come back to the window's thread in order.
  void start();

  // Opens the bundle and ends the launcher; when the bundle cannot be opened,
  // says so and offers both buttons.
  void launch(const std::filesystem::path& bundle);

  // Opens the installed version after checking it, without updating. Does
  // nothing when no version is installed; when the check fails, says so in the
  // detail text and changes nothing else.
  void playOffline();

 private:
  void showReport(const std::string& status, std::optional<double> fraction);
  void showUpdateFailure(const std::exception_ptr& error);

  LauncherView& view_;
  GameInstallation& installation_;
  LauncherSystem& system_;
};

}  // namespace thassarin
