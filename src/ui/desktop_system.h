// The update and launch flow's system on the desktop: one worker thread per
// update, queued calls onto the GUI thread, /proc for running applications,
// a detached process for opening one, and the application's event loop.
#pragma once

#include <atomic>
#include <thread>

#include <QObject>

#include "ui/launcher_presenter.h"

namespace thassarin {

// Made and used on the GUI thread.
class DesktopSystem final : public LauncherSystem {
 public:
  DesktopSystem() = default;
  DesktopSystem(const DesktopSystem&) = delete;
  DesktopSystem& operator=(const DesktopSystem&) = delete;
  // Waits for the worker thread, which has ended or is about to unless
  // working() (the owner must not let that happen, see window_mode.cpp).
  ~DesktopSystem() override;

  bool applicationRunning(std::string_view bundleIdentifier) override;
  void runInBackground(std::function<void()> work) override;
  // Queued to the GUI thread's event loop: one posted event per step, so steps
  // from any thread run one at a time in the order they were posted.
  void runOnMain(std::function<void()> step) override;
  void open(const std::filesystem::path& bundle) override;
  void quit() override;

  // True while a background work item has not returned.
  bool working() const { return working_.load(); }

 private:
  // Lives on the GUI thread; queued steps run in its thread's event loop and
  // are dropped when it goes.
  QObject mainThread_;
  std::thread worker_;
  std::atomic<bool> working_{false};
};

}  // namespace thassarin
