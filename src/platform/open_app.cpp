#include "platform/open_app.h"

#include <fcntl.h>

#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/info_plist.h"
#include "platform/spawn.h"

extern char** environ;

namespace thassarin {
namespace {

std::filesystem::path executableOf(const std::filesystem::path& bundle) {
  const auto name = infoPlistString(bundle, "CFBundleExecutable");
  // The name must stay inside Contents/MacOS: one plain file name.
  if (!name || name->empty() || *name == "." || *name == ".." ||
      name->find('/') != std::string::npos || name->find('\0') != std::string::npos) {
    throw std::runtime_error("the bundle's Info.plist names no executable file: " +
                             bundle.string());
  }
  return bundle / "Contents" / "MacOS" / *name;
}

}  // namespace

void openApplication(const std::filesystem::path& bundle) {
  const std::filesystem::path executable = executableOf(bundle);

  // A session of its own detaches the game from the launcher's terminal and
  // process group.
  SpawnAttributes attributes(POSIX_SPAWN_SETSID);

  SpawnActions actions;
  checkSpawn(posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0),
             "posix_spawn_file_actions_addopen");
  checkSpawn(posix_spawn_file_actions_addopen(actions.get(), 1, "/dev/null", O_WRONLY, 0),
             "posix_spawn_file_actions_addopen");
  checkSpawn(posix_spawn_file_actions_addopen(actions.get(), 2, "/dev/null", O_WRONLY, 0),
             "posix_spawn_file_actions_addopen");
  // Every descriptor of the launcher is close-on-exec; closing the rest here
  // also covers any a library opened without that flag, so that the game,
  // which outlives the launcher, holds none of them (the instance lock above
  // all).
  checkSpawn(posix_spawn_file_actions_addclosefrom_np(actions.get(), 3),
             "posix_spawn_file_actions_addclosefrom_np");
  // The working folder of a started application, as the desktop gives it; the
  // game must not keep the launcher's folder busy.
  checkSpawn(posix_spawn_file_actions_addchdir_np(actions.get(), "/"),
             "posix_spawn_file_actions_addchdir_np");

  std::string program = executable.string();
  char* argv[] = {program.data(), nullptr};
  pid_t child = 0;
  const int started =
      posix_spawn(&child, program.c_str(), actions.get(), attributes.get(), argv, environ);
  if (started != 0) {
    throw std::system_error(started, std::generic_category(), "cannot start " + program);
  }
}

}  // namespace thassarin
