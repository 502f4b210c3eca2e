#include "ui/window_mode.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include <QApplication>
#include <QMessageBox>

#include "platform/folders.h"
#include "ui/app_delegate.h"

namespace thassarin {

int runWindow(int argc, char** argv) {
  QApplication application(argc, argv);
  QGuiApplication::setDesktopFileName(QStringLiteral("thassarin-launcher"));

  std::filesystem::path root;
  try {
    root = defaultInstallRoot();
  } catch (const std::runtime_error& error) {
    QMessageBox alert(QMessageBox::Critical, QString::fromUtf8("타사린 · 라벤하임"),
                      QString::fromStdString(error.what()));
    alert.exec();
    return 1;
  }

  AppDelegate delegate(std::move(root));
  if (!delegate.applicationDidFinishLaunching()) return 0;
  const int status = application.exec();
  if (delegate.updateRunning()) {
    // The window was closed in the middle of an update, whose thread may stay
    // blocked on the network for minutes. The launcher ends at once instead,
    // without unwinding what that thread still uses; the next update removes
    // the staging folder this one leaves behind, and the receipt is only ever
    // replaced whole.
    std::fflush(nullptr);
    std::_Exit(status);
  }
  return status;
}

}  // namespace thassarin
