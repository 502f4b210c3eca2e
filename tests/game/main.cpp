// A tiny stand-in for the game in test bundles. When started it appends its
// process id as one line to the file named by THASSARIN_TEST_GAME_MARKER (if
// set), stays alive for a while so that tests can see it running, and exits 0.
// How long: the first argument, else THASSARIN_TEST_GAME_SECONDS, else 5
// seconds (fractions allowed).
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

bool readSeconds(const char* text, double& seconds) {
  char* end = nullptr;
  errno = 0;
  seconds = std::strtod(text, &end);
  return errno == 0 && end != text && *end == '\0' && seconds >= 0 && seconds <= 3600;
}

}  // namespace

int main(int argc, char** argv) {
  const char* given = argc > 1 ? argv[1] : std::getenv("THASSARIN_TEST_GAME_SECONDS");
  double seconds = 5;
  if (given != nullptr && !readSeconds(given, seconds)) {
    std::fprintf(stderr, "thassarin-test-game: not a number of seconds: %s\n", given);
    return 2;
  }

  if (const char* marker = std::getenv("THASSARIN_TEST_GAME_MARKER"); marker != nullptr) {
    const int file = ::open(marker, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const std::string line = std::to_string(::getpid()) + "\n";
    // One write of one short line: lines of games started together never mix.
    if (file < 0 || ::write(file, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
      std::fprintf(stderr, "thassarin-test-game: cannot write %s: %s\n", marker,
                   std::strerror(errno));
      return 1;
    }
    ::close(file);
  }

  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  return 0;
}
