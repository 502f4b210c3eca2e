// A stand-in game that writes down how it was started, into the file
// "started" beside its bundle (BUNDLE/../started), then ends. Lines: process
// id, session id, the targets of descriptors 0, 1 and 2, the other open
// descriptors ("none" when there are none), "blocked" or "unblocked" for the
// signal mask, "ignored" or "default" for SIGUSR1, the working folder.
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

int main() {
  namespace fs = std::filesystem;
  const fs::path executable = fs::read_symlink("/proc/self/exe");
  const fs::path out = executable.parent_path().parent_path().parent_path().parent_path() / "started";

  std::string others;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    const std::string name = entry.path().filename().string();
    if (name == "0" || name == "1" || name == "2") continue;
    std::error_code error;
    // The iterator's own descriptor on /proc/self/fd shows up too.
    if (fs::read_symlink(entry.path(), error).string().find("/fd") != std::string::npos) continue;
    others += (others.empty() ? "" : " ") + name;
  }
  sigset_t mask;
  sigprocmask(SIG_BLOCK, nullptr, &mask);
  bool blocked = false;
  for (int signal = 1; signal < SIGRTMIN; ++signal) {
    if (sigismember(&mask, signal) == 1) blocked = true;
  }
  struct sigaction action {};
  sigaction(SIGUSR1, nullptr, &action);

  {
    std::ofstream report(out.string() + ".part");
    report << getpid() << '\n'
           << getsid(0) << '\n'
           << fs::read_symlink("/proc/self/fd/0").string() << '\n'
           << fs::read_symlink("/proc/self/fd/1").string() << '\n'
           << fs::read_symlink("/proc/self/fd/2").string() << '\n'
           << (others.empty() ? "none" : others) << '\n'
           << (blocked ? "blocked" : "unblocked") << '\n'
           << (action.sa_handler == SIG_IGN ? "ignored" : "default") << '\n'
           << fs::current_path().string() << '\n';
  }
  fs::rename(out.string() + ".part", out);
  return 0;
}
