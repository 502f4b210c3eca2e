// The owner of the launcher window: start-up with the per-user single-instance
// lock, the typeface and the window, then the update and launch flow, whose
// view it is.
#pragma once

#include <filesystem>
#include <memory>

#include "install/installer.h"
#include "ui/desktop_system.h"
#include "ui/installer_port.h"
#include "ui/launcher_presenter.h"

class QLabel;

namespace thassarin {

class FantasyButton;
class FantasyPanel;
class FantasyProgress;

// Lives on the GUI thread, inside the application object's lifetime.
class AppDelegate final : public LauncherView {
 public:
  // Binds the installer to the install root; touches nothing.
  explicit AppDelegate(std::filesystem::path installRoot);
  AppDelegate(const AppDelegate&) = delete;
  AppDelegate& operator=(const AppDelegate&) = delete;
  ~AppDelegate() override;

  // Creates the install root, takes the lock on its "launcher.lock", registers
  // the typeface, shows the window and starts the flow. False when the lock is
  // not to be had (another launcher of this user runs): the alert has then
  // been shown and dismissed, no window exists, and the launcher must quit.
  bool applicationDidFinishLaunching();

  // True while an update transaction is still running on its thread.
  bool updateRunning() const { return system_.working(); }

  void setStatus(const std::string& text) override;
  void setDetail(const std::string& text) override;
  void setRetryVisible(bool visible) override;
  void setOfflineVisible(bool visible) override;
  void setBarIndeterminate(bool indeterminate) override;
  void startBarAnimation() override;
  void stopBarAnimation() override;
  void setBarValue(double value) override;

 private:
  bool takeLock();
  void buildWindow();

  Installer installer_;
  InstallerPort installation_{installer_};
  LauncherPresenter presenter_{*this, installation_, system_};
  // After the presenter, so that it goes first and waits for the worker thread
  // before anything that thread uses is gone.
  DesktopSystem system_;
  // The lock's descriptor; never closed, so the lock lasts as long as the process.
  int lock_ = -1;
  // Destroyed first; owns the labels, the bar and the buttons below.
  std::unique_ptr<FantasyPanel> window_;
  QLabel* status_ = nullptr;
  QLabel* detail_ = nullptr;
  FantasyProgress* bar_ = nullptr;
  FantasyButton* retry_ = nullptr;
  FantasyButton* offline_ = nullptr;
};

}  // namespace thassarin
