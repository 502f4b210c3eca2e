/*
 * Owns posix_spawn attribute and file-action objects. Constructors call the init functions through
 * checkSpawn, which turns a nonzero error number into std::system_error, and destructors call the
 * matching destroy functions.
 */
#include "platform/spawn.h"

#include <csignal>
#include <system_error>

namespace thassarin {

void checkSpawn(int result, const char* what) {
  if (result != 0) throw std::system_error(result, std::generic_category(), what);
}

SpawnActions::SpawnActions() {
  checkSpawn(posix_spawn_file_actions_init(&actions_), "posix_spawn_file_actions_init");
}

SpawnAttributes::SpawnAttributes(short extraFlags) {
  checkSpawn(posix_spawnattr_init(&attributes_), "posix_spawnattr_init");
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  // SIGKILL and SIGSTOP cannot be changed; leaving them out keeps the call
  // valid.
  sigdelset(&all, SIGKILL);
  sigdelset(&all, SIGSTOP);
  // A constructor that throws runs no destructor, so the already initialised attributes are
  // destroyed here before rethrowing.
  try {
    checkSpawn(posix_spawnattr_setsigmask(&attributes_, &none), "posix_spawnattr_setsigmask");
    checkSpawn(posix_spawnattr_setsigdefault(&attributes_, &all), "posix_spawnattr_setsigdefault");
    // The mask and default set above take effect only because SETSIGMASK and SETSIGDEF are among
    // these flags.
    checkSpawn(posix_spawnattr_setflags(
                   &attributes_,
                   static_cast<short>(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | extraFlags)),
               "posix_spawnattr_setflags");
  } catch (...) {
    posix_spawnattr_destroy(&attributes_);
    throw;
  }
}

}  // namespace thassarin
