#include "app/launcher.h"

#include <iostream>
#include <string>
#include <vector>

#include "app/error_path.h"
#include "app/run_mode.h"
#include "app/selftest.h"

namespace thassarin {
namespace {

int runTestMode(RunMode mode, const std::vector<std::string>& commandLine) {
  try {
    switch (mode) {
      case RunMode::selfTest: selftest(commandLine, std::cout); break;
      default: throw std::logic_error("this mode is not available in this build");
    }
    std::cout.flush();
    return 0;
  } catch (const std::exception& error) {
    std::cerr << diagnostic(error) << '\n';
  } catch (...) {
    std::cerr << "unknown error\n";
  }
  return 1;
}

}  // namespace

int runLauncher(int argc, char** argv) {
  const std::vector<std::string> commandLine(argv, argv + argc);
  const RunMode mode = chooseMode(commandLine);
  if (mode == RunMode::window) {
    std::cerr << "the launcher window is not available in this build\n";
    return 1;
  }
  return runTestMode(mode, commandLine);
}

}  // namespace thassarin
