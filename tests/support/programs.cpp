/*
 * Runs the built programs as real child processes for tests. runProgram spawns with posix_spawn,
 * connects the child's standard output and error to two pipes, and reads both with poll until each
 * reaches end of file. It then reaps the child and turns its status into one number.
 * BackgroundProgram spawns with all three streams on /dev/null; its destructor kills and reaps the
 * child unless wait already did. builtProgram finds programs beside the running test executable,
 * and readText and writeText move whole files byte for byte.
 */
#include "support/programs.h"

#include <cerrno>
#include <csignal>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// The parent's environment: runProgram merges it into the child's, and BackgroundProgram passes it
// on unchanged.
extern char** environ;

namespace thassarin::testing {
namespace {

// The posix_spawn family returns the error number instead of setting errno, so a nonzero result is
// itself the error code.
void check(int result, const char* what) {
  if (result != 0) throw std::system_error(result, std::generic_category(), what);
}

// The program's path as element 0, then the arguments.
std::vector<std::string> commandWords(const std::filesystem::path& program,
                                      const std::vector<std::string>& arguments) {
  std::vector<std::string> words{program.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  return words;
}

// A NULL-terminated array of the texts, for posix_spawn.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (auto& text : texts) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

}  // namespace

std::filesystem::path builtProgram(const std::string& name) {
  // /proc/self/exe is the link to the running test executable. For example, /build/tests/x gives
  // /build/tests/thassarin-publish.
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / name;
}

Outcome runProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                   const std::map<std::string, std::string>& environment,
                   const std::filesystem::path& workingFolder) {
  int out[2];
  int err[2];
  // O_CLOEXEC keeps every pipe end out of the child except the two duplicated onto 1 and 2, whose
  // copies lose the flag. A stray write end left open in the child would keep end of file from
  // ever arriving.
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    throw std::system_error(errno, std::generic_category(), "pipe2");
  }
  posix_spawn_file_actions_t actions;
  check(posix_spawn_file_actions_init(&actions), "posix_spawn_file_actions_init");
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  if (!workingFolder.empty()) {
    // A non-portable glibc action: only the child changes folder.
    posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
  }

  std::vector<std::string> words = commandWords(program, arguments);
  const std::vector<char*> argv = pointers(words);

  std::map<std::string, std::string> variables;
  // Splits each NAME=VALUE entry at the first '='. An entry with no '=' keeps its whole text as
  // the name and gets an empty value.
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    const auto equals = text.find('=');
    variables[text.substr(0, equals)] = equals == std::string::npos ? "" : text.substr(equals + 1);
  }
  // The caller's variables override inherited ones of the same name, and the map keeps one entry
  // per name.
  for (const auto& [name, value] : environment) variables[name] = value;
  std::vector<std::string> entries;
  for (const auto& [name, value] : variables) entries.push_back(name + "=" + value);
  const std::vector<char*> envp = pointers(entries);

  pid_t child = 0;
  const int spawned =
      posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  // The parent closes its own write ends straight away. Otherwise read would never return 0,
  // because the parent would still hold a writer.
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(err[1]);
  if (spawned != 0) {
    ::close(out[0]);
    ::close(err[0]);
    throw std::system_error(spawned, std::generic_category(), "posix_spawn " + program.string());
  }

  Outcome outcome;
  // Both pipes are drained together. A child that fills one pipe while the parent blocks reading
  // the other would otherwise stall both.
  pollfd streams[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&outcome.out, &outcome.err};
  int open = 2;
  while (open > 0) {
    if (::poll(streams, 2, -1) < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "poll");
    }
    for (int index = 0; index < 2; ++index) {
      // A finished stream has fd -1, which poll ignores and this loop skips.
      if (streams[index].fd < 0 || streams[index].revents == 0) continue;
      char block[65536];
      const ssize_t count = ::read(streams[index].fd, block, sizeof block);
      // Any event, POLLHUP included, leads to a read. A count of 0 is end of file, and any error
      // other than EINTR also closes that stream so the loop can end.
      if (count > 0) {
        sinks[index]->append(block, static_cast<std::size_t>(count));
      } else if (count == 0 || errno != EINTR) {
        ::close(streams[index].fd);
        streams[index].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  // Retries only when a signal interrupted waitpid.
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A normal exit keeps its code. A death by signal becomes 128 plus the signal number, e.g.
  // SIGKILL (9) gives 137.
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return outcome;
}

BackgroundProgram::BackgroundProgram(const std::filesystem::path& program,
                                     const std::vector<std::string>& arguments) {
  posix_spawn_file_actions_t actions;
  check(posix_spawn_file_actions_init(&actions), "posix_spawn_file_actions_init");
  for (int stream = 0; stream < 3; ++stream) {
    // Stream 0 is opened read-only and streams 1 and 2 write-only, all on /dev/null.
    posix_spawn_file_actions_addopen(&actions, stream, "/dev/null", stream == 0 ? O_RDONLY : O_WRONLY, 0);
  }
  std::vector<std::string> words = commandWords(program, arguments);
  const std::vector<char*> argv = pointers(words);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  check(spawned, "posix_spawn");
  // pid_ is set only after a successful spawn. If check throws, no object exists and nothing is
  // killed.
  pid_ = child;
}

BackgroundProgram::~BackgroundProgram() {
  // After wait, pid_ is -1, so a program already reaped is neither killed nor waited for again.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    wait();
  }
}

void BackgroundProgram::signal(int number) const { ::kill(pid_, number); }

int BackgroundProgram::wait() {
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  // Marks the child as reaped, so the destructor does nothing more.
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string readText(const std::filesystem::path& file) {
  std::ifstream input(file, std::ios::binary);
  if (!input) throw std::runtime_error("cannot read " + file.string());
  std::ostringstream text;
  // Copies the whole stream buffer; binary mode keeps every byte unchanged.
  text << input.rdbuf();
  return text.str();
}

void writeText(const std::filesystem::path& file, const std::string& text) {
  std::ofstream output(file, std::ios::binary | std::ios::trunc);
  output << text;
  // The stream is checked after writing, so a failure to open and a failure to write both throw.
  if (!output) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace thassarin::testing
