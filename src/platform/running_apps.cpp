/*
 * Finds running application bundles by scanning /proc. Each all-digit entry is treated as a
 * process, and its exe link is read. bundleOfExecutable maps that link to the enclosing NAME.app
 * when the path has the Contents/MacOS shape, and the bundle's CFBundleIdentifier is compared. Any
 * per-process failure yields none and the scan moves on.
 */
#include "platform/running_apps.h"

#include <cctype>
#include <exception>
#include <system_error>

#include "platform/info_plist.h"

namespace thassarin {
namespace {

bool isProcessEntry(const std::filesystem::path& entry) {
  const std::string name = entry.filename().string();
  if (name.empty()) return false;
  for (const char c : name) {
    // isdigit gets an unsigned char so bytes above 127 are not passed as negative values.
    if (std::isdigit(static_cast<unsigned char>(c)) == 0) return false;
  }
  return true;
}

std::optional<std::string> bundleIdentifierOfProcess(const std::filesystem::path& processEntry) {
  std::error_code error;
  // Processes of other users, kernel threads and processes that have just
  // ended have no readable executable link.
  const std::filesystem::path executable = std::filesystem::read_symlink(processEntry / "exe", error);
  if (error) return std::nullopt;
  const auto bundle = bundleOfExecutable(executable);
  if (!bundle) return std::nullopt;
  try {
    // A missing or malformed Info.plist throws; catching it here keeps one broken bundle from
    // stopping the scan.
    return infoPlistString(*bundle, "CFBundleIdentifier");
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<std::filesystem::path> bundleOfExecutable(const std::filesystem::path& executable) {
  const std::filesystem::path macOS = executable.parent_path();
  const std::filesystem::path contents = macOS.parent_path();
  const std::filesystem::path bundle = contents.parent_path();
  if (!executable.has_filename() || macOS.filename() != "MacOS" ||
      contents.filename() != "Contents") {
    return std::nullopt;
  }
  const std::string name = bundle.filename().string();
  // The size test rejects a bare ".app", which has no name before the suffix.
  if (name.size() <= 4 || !name.ends_with(".app")) return std::nullopt;
  return bundle;
}

bool applicationRunning(std::string_view bundleIdentifier) {
  std::error_code error;
  // With the error_code overloads, an open or read error on /proc ends the loop and gives false
  // instead of throwing.
  for (std::filesystem::directory_iterator entry("/proc", error), end; !error && entry != end;
       entry.increment(error)) {
    if (!isProcessEntry(entry->path())) continue;
    if (bundleIdentifierOfProcess(entry->path()) == bundleIdentifier) return true;
  }
  return false;
}

}  // namespace thassarin
