#include "transfer/command.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string_view>
#include <system_error>

#include "platform/file_descriptor.h"
#include "platform/spawn.h"
#include "release/update_error.h"

extern char** environ;

namespace thassarin {
namespace {

constexpr const char* toolFailed = "설치 파일을 확인하지 못했습니다. 다시 시도해 주세요.";

[[noreturn]] void throwSystemError(int error, const std::string& what) {
  throw std::system_error(error, std::generic_category(), what);
}

// Strict UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing above
// U+10FFFF, no truncated sequence.
bool validUTF8(std::string_view bytes) {
  std::size_t index = 0;
  while (index < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[index]);
    if (lead < 0x80) {
      ++index;
      continue;
    }
    std::size_t extra = 0;
    unsigned char low = 0x80;  // bounds of the first continuation byte
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2;
      if (lead == 0xE0) low = 0xA0;   // overlong below U+0800
      if (lead == 0xED) high = 0x9F;  // surrogates U+D800..U+DFFF
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3;
      if (lead == 0xF0) low = 0x90;   // overlong below U+10000
      if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
      return false;
    }
    if (bytes.size() - index <= extra) return false;
    for (std::size_t offset = 1; offset <= extra; ++offset) {
      const auto next = static_cast<unsigned char>(bytes[index + offset]);
      if (offset == 1 ? (next < low || next > high) : (next < 0x80 || next > 0xBF)) return false;
    }
    index += extra + 1;
  }
  return true;
}

// A started child that is reaped however the parent leaves the scope, so that
// an error while reading never leaves a zombie behind.
class Child {
 public:
  explicit Child(pid_t pid) : pid_(pid) {}
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (pid_ > 0) {
      while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
  }

  // The raw wait status.
  int wait() {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0) {
      if (errno != EINTR) {
        pid_ = -1;
        throwSystemError(errno, "waitpid");
      }
    }
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_;
};

}  // namespace

std::string run(const std::string& tool, const std::vector<std::string>& arguments) {
  int ends[2];
  // Both ends close on exec: the child gets the writing end only through the
  // dup2 below (which clears the flag on 1 and 2), and no other child of this
  // process inherits either end, so the end of file arrives when this tool
  // exits.
  if (::pipe2(ends, O_CLOEXEC) != 0) throwSystemError(errno, "pipe2");
  FileDescriptor reading(ends[0]);
  FileDescriptor writing(ends[1]);

  SpawnActions actions;
  checkSpawn(posix_spawn_file_actions_adddup2(actions.get(), writing.get(), 1),
             "posix_spawn_file_actions_adddup2");
  checkSpawn(posix_spawn_file_actions_adddup2(actions.get(), writing.get(), 2),
             "posix_spawn_file_actions_adddup2");

  // The tool starts with no blocked signals and default dispositions, whatever
  // the calling thread has set for itself.
  SpawnAttributes attributes;

  std::vector<std::string> words;
  words.reserve(arguments.size() + 1);
  words.push_back(tool);
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  // posix_spawn, not posix_spawnp: the path is used as given, never searched.
  // glibc reports a failed exec (missing file, no permission, bad format)
  // through the return value, so such a tool never reaches the status check.
  pid_t pid = 0;
  if (const int error = ::posix_spawn(&pid, tool.c_str(), actions.get(), attributes.get(),
                                      argv.data(), environ)) {
    throwSystemError(error, "cannot start " + tool);
  }
  Child child(pid);
  writing.reset();
  // Declared after the child, so that on an error the pipe is closed before
  // the child is reaped, and a child still writing gets EPIPE instead of
  // blocking the wait.
  const FileDescriptor source = std::move(reading);

  // Read everything before waiting: a tool with more output than the pipe
  // holds would otherwise block forever on a full pipe.
  std::string output;
  char block[65536];
  while (true) {
    const ssize_t count = ::read(source.get(), block, sizeof block);
    if (count < 0) {
      if (errno == EINTR) continue;
      throwSystemError(errno, "cannot read the output of " + tool);
    }
    if (count == 0) break;
    output.append(block, static_cast<std::size_t>(count));
  }

  const int status = child.wait();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw UpdateError(toolFailed);
  if (!validUTF8(output)) return {};
  return output;
}

}  // namespace thassarin
