#include "platform/open_app.h"

#include <csignal>
#include <stdexcept>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <spawn.h>

#include "platform/info_plist.h"

extern char** environ;

namespace thassarin {
namespace {

void check(int result, const char* what) {
  if (result != 0) throw std::system_error(result, std::generic_category(), what);
}

class SpawnAttributes {
 public:
  SpawnAttributes() { check(posix_spawnattr_init(&attributes_), "posix_spawnattr_init"); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
  posix_spawnattr_t* get() { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

class SpawnActions {
 public:
  SpawnActions() { check(posix_spawn_file_actions_init(&actions_), "posix_spawn_file_actions_init"); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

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

  SpawnAttributes attributes;
  // A session of its own detaches the game from the launcher's terminal and
  // process group. Signals ignored or blocked by the launcher's libraries
  // would otherwise be inherited across exec.
  sigset_t noSignals;
  sigset_t everySignal;
  sigemptyset(&noSignals);
  sigfillset(&everySignal);
  sigdelset(&everySignal, SIGKILL);
  sigdelset(&everySignal, SIGSTOP);
  check(posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK |
                                                       POSIX_SPAWN_SETSIGDEF),
        "posix_spawnattr_setflags");
  check(posix_spawnattr_setsigmask(attributes.get(), &noSignals), "posix_spawnattr_setsigmask");
  check(posix_spawnattr_setsigdefault(attributes.get(), &everySignal),
        "posix_spawnattr_setsigdefault");

  SpawnActions actions;
  check(posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0),
        "posix_spawn_file_actions_addopen");
  check(posix_spawn_file_actions_addopen(actions.get(), 1, "/dev/null", O_WRONLY, 0),
        "posix_spawn_file_actions_addopen");
  check(posix_spawn_file_actions_addopen(actions.get(), 2, "/dev/null", O_WRONLY, 0),
        "posix_spawn_file_actions_addopen");
  // Every descriptor of the launcher is close-on-exec; closing the rest here
  // also covers any a library opened without that flag, so that the game,
  // which outlives the launcher, holds none of them (the instance lock above all).
  check(posix_spawn_file_actions_addclosefrom_np(actions.get(), 3),
        "posix_spawn_file_actions_addclosefrom_np");
  // The working folder of a started application, as the desktop gives it; the
  // game must not keep the launcher's folder busy.
  check(posix_spawn_file_actions_addchdir_np(actions.get(), "/"),
        "posix_spawn_file_actions_addchdir_np");

  std::string program = executable.string();
  char* argv[] = {program.data(), nullptr};
  pid_t child = 0;
  const int started = posix_spawn(&child, program.c_str(), actions.get(), attributes.get(), argv,
                                   environ);
  if (started != 0) {
    throw std::system_error(started, std::generic_category(), "cannot start " + program);
  }
}

}  // namespace thassarin
