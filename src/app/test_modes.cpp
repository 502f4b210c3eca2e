/*
 * Both modes build an Installer on the root named by element 2 and run the real update().
 * installTest() prints each status line without a fraction as it arrives. failureTest() saves the
 * receipt's bytes, points the installer at a manifest the server lacks, then checks that the
 * receipt and the active bundle came through unchanged.
 */
#include "app/test_modes.h"

#include "app/run_mode.h"
#include "app/settings.h"
#include "install/installer.h"
#include "platform/files.h"
#include "release/update_error.h"

namespace thassarin {
namespace {

[[noreturn]] void fallbackChanged() { throw UpdateError("Fallback state changed"); }

}  // namespace

void installTest(const std::vector<std::string>& commandLine, std::ostream& out) {
  Installer installer(modePath(commandLine));
  installer.report = [&out](const std::string& status, std::optional<double> fraction) {
    // Progress calls carry a fraction and are skipped, so the download does not flood the output.
    if (!fraction) out << status << '\n' << std::flush;
  };
  const auto bundle = installer.update();
  out << "UPDATER_INSTALL_PASS: " << bundle.string() << '\n';
}

void failureTest(const std::vector<std::string>& commandLine, std::ostream& out) {
  Installer installer(modePath(commandLine));
  const auto receiptFile = installer.root() / "current.json";
  // readFile throws when there is no receipt, so this mode needs a root that already has an
  // install.
  const std::string before = readFile(receiptFile);
  installer.sourceURL = "https://" + std::string(releaseHost) + "/thassarin/unavailable-test-release.json";

  bool updated = false;
  try {
    installer.update();
    updated = true;
  } catch (const std::exception&) {
    // The failure is what this mode expects; only its effect on the install counts.
  }
  if (updated) fallbackChanged();

  if (readFile(receiptFile) != before) fallbackChanged();
  const auto receipt = installer.current();
  if (!receipt) fallbackChanged();
  installer.validateApp(installer.app(receipt->version), receipt->version);
  out << "UPDATER_FAILURE_PRESERVES_INSTALL_PASS\n";
}

}  // namespace thassarin
