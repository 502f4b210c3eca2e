/*
 * Resolves the launcher's folders. The per-user data folder comes from environment variables,
 * using XDG_DATA_HOME with a fallback to HOME; the executable and resource folders come from the
 * /proc/self/exe link.
 */
#include "platform/folders.h"

#include <cstdlib>
#include <optional>
#include <stdexcept>

namespace thassarin {
namespace {

std::optional<std::filesystem::path> absoluteVariable(const char* name) {
  const char* value = std::getenv(name);
  // An unset or empty variable counts as absent, so an empty XDG_DATA_HOME falls through to HOME.
  if (value == nullptr || *value == '\0') return std::nullopt;
  std::filesystem::path path(value);
  // Relative values are invalid by the XDG rules and would depend on the working folder.
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

}  // namespace

std::filesystem::path userDataFolder() {
  if (auto data = absoluteVariable("XDG_DATA_HOME")) return *data;
  if (auto home = absoluteVariable("HOME")) return *home / ".local" / "share";
  throw std::runtime_error(
      "cannot find the per-user data folder: neither XDG_DATA_HOME nor HOME is an absolute path");
}

std::filesystem::path defaultInstallRoot() { return userDataFolder() / "Fenwix" / "Thassarin"; }

std::filesystem::path executableFolder() {
  // read_symlink throws filesystem_error when the link cannot be read, for example when /proc is
  // not mounted.
  return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

std::filesystem::path resourceFolder() {
  return executableFolder().parent_path() / "share" / "thassarin";
}

}  // namespace thassarin
