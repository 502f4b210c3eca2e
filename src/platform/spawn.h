// posix_spawn's attribute and file-action objects, owned, and the start that
// every child of the launcher gets.
#pragma once

#include <spawn.h>

namespace thassarin {

class SpawnActions {
 public:
  SpawnActions();
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

// Children start with no blocked signals and every signal at its default
// action, whatever the launcher's threads and libraries set for themselves;
// extraFlags (e.g. POSIX_SPAWN_SETSID) are added to that.
class SpawnAttributes {
 public:
  explicit SpawnAttributes(short extraFlags = 0);
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
  posix_spawnattr_t* get() { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

// Throws std::system_error when a posix_spawn call gave an error number.
void checkSpawn(int result, const char* what);

}  // namespace thassarin
