#include "ui/desktop_system.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "platform/open_app.h"
#include "platform/running_apps.h"

namespace thassarin {

DesktopSystem::~DesktopSystem() {
  if (worker_.joinable()) worker_.join();
}

bool DesktopSystem::applicationRunning(std::string_view bundleIdentifier) {
  return thassarin::applicationRunning(bundleIdentifier);
}

void DesktopSystem::runInBackground(std::function<void()> work) {
  // The previous work item has handed its outcome to the GUI thread before a
  // new one can be asked for, so its thread has ended or is just ending.
  if (worker_.joinable()) worker_.join();
  working_.store(true);
  worker_ = std::thread([this, work = std::move(work)] {
    work();
    working_.store(false);
  });
}

void DesktopSystem::runOnMain(std::function<void()> step) {
  QMetaObject::invokeMethod(&mainThread_, std::move(step), Qt::QueuedConnection);
}

void DesktopSystem::open(const std::filesystem::path& bundle) { openApplication(bundle); }

void DesktopSystem::quit() { QCoreApplication::quit(); }

}  // namespace thassarin
