// The real launcher started in window mode as a process of its own, for the
// window tests on Xvfb.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include <sys/types.h>

namespace thassarin::testing {

// Polls the condition until it holds or a generous bound (30 s) passes; the
// tests check what happened, not how fast.
template <typename Condition>
bool eventually(Condition condition) {
  for (int i = 0; i < 3000; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return condition();
}

class LauncherProcess {
 public:
  // Starts the built launcher without arguments. Its environment is this
  // process's without anything naming a display, a data folder or a runtime
  // folder, plus the given variables; standard output and error go to the log.
  LauncherProcess(const std::map<std::string, std::string>& variables,
                  const std::filesystem::path& log);
  LauncherProcess(const LauncherProcess&) = delete;
  LauncherProcess& operator=(const LauncherProcess&) = delete;
  // Kills the launcher when it still runs.
  ~LauncherProcess();

  pid_t pid() const { return pid_; }

  // The exit status once the process has ended (128 + N when signal N ended it).
  std::optional<int> status();

  // Sends the signal when the process still runs, and waits for it to end.
  void stop(int signal);

 private:
  pid_t pid_ = -1;
  std::optional<int> ended_;
};

}  // namespace thassarin::testing
