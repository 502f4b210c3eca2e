// Running the built programs as real processes and collecting what they did.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace thassarin::testing {

struct Outcome {
  int status = -1;  // exit status, or 128 + signal number
  std::string out;  // standard output
  std::string err;  // standard error
};

// A program built beside the test executable (all of them land in one folder).
std::filesystem::path builtProgram(const std::string& name);

// Runs the program with the arguments (no shell), optionally in another
// folder and with extra environment variables, and waits for it to end.
Outcome runProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                   const std::map<std::string, std::string>& environment = {},
                   const std::filesystem::path& workingFolder = {});

// A program started in the background with its standard streams on
// /dev/null; killed and reaped when the handle goes away.
class BackgroundProgram {
 public:
  BackgroundProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments);
  BackgroundProgram(const BackgroundProgram&) = delete;
  BackgroundProgram& operator=(const BackgroundProgram&) = delete;
  ~BackgroundProgram();

  int pid() const { return pid_; }
  void signal(int number) const;
  // Waits for the end: the exit status, or 128 + signal number.
  int wait();

 private:
  int pid_ = -1;
};

// Reads and writes whole files for fixtures.
std::string readText(const std::filesystem::path& file);
void writeText(const std::filesystem::path& file, const std::string& text);

}  // namespace thassarin::testing
