/*
 * Implements LauncherProcess. The constructor builds an environment and starts the built launcher
 * with posix_spawn, status polls it without blocking, and stop and the destructor kill and reap
 * it. ended_ caches the result once waitpid has reported it, so later calls return it without
 * waiting again.
 */
#include "launcher_process.h"

#include <csignal>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "support/programs.h"

extern char** environ;

namespace thassarin::testing {

LauncherProcess::LauncherProcess(const std::map<std::string, std::string>& variables,
                                 const std::filesystem::path& log) {
  std::map<std::string, std::string> environment;
  // The inherited environment goes into a map keyed by name, so the given variables below replace
  // entries instead of adding duplicates.
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    const auto equals = text.find('=');
    if (equals != std::string::npos) environment[text.substr(0, equals)] = text.substr(equals + 1);
  }
  for (const char* name : {"HOME", "XDG_DATA_HOME", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                           "XDG_RUNTIME_DIR"}) {
    environment.erase(name);
  }
  for (const auto& [name, value] : variables) environment[name] = value;
  // Under LeakSanitizer, leaks inside the system libraries that Qt loads would
  // otherwise decide the launcher's exit status.
  auto& leakOptions = environment["LSAN_OPTIONS"];
  // Existing sanitizer options are kept, with the suppressions file appended after a ':'
  // separator.
  leakOptions += (leakOptions.empty() ? "" : ":") + std::string("suppressions=") +
                 THASSARIN_LSAN_SUPPRESSIONS;
  std::vector<std::string> entries;
  for (const auto& [name, value] : environment) entries.push_back(name + "=" + value);
  std::vector<char*> envp;
  // envp points into the strings held by entries, which must stay alive until posix_spawn has
  // returned.
  for (auto& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  // The dup2 runs after the open in the child, so standard error shares the log descriptor; in the
  // reverse order it would copy the old descriptor 1.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::string program = builtProgram("thassarin-launcher").string();
  char* argv[] = {program.data(), nullptr};
  const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number instead of setting errno.
  if (spawned != 0) throw std::system_error(spawned, std::generic_category(), "posix_spawn");
}

LauncherProcess::~LauncherProcess() { stop(SIGKILL); }

std::optional<int> LauncherProcess::status() {
  if (!ended_ && pid_ > 0) {
    int raw = 0;
    if (::waitpid(pid_, &raw, WNOHANG) == pid_) {
      // An exit with code 3 gives 3; an end by SIGKILL, signal 9, gives 137.
      ended_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    }
  }
  return ended_;
}

void LauncherProcess::stop(int signal) {
  // Does nothing once the process has been reaped or was never started.
  if (status() || pid_ <= 0) return;
  ::kill(pid_, signal);
  int raw = 0;
  ::waitpid(pid_, &raw, 0);
  // Records 128 plus the signal sent, without reading the waited status.
  ended_ = 128 + signal;
}

}  // namespace thassarin::testing
