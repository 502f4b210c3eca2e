#include "app/launcher.h"

#include <iostream>
#include <string>
#include <vector>

#include "app/error_path.h"
#include "app/run_mode.h"
#include "app/selftest.h"
#include "app/test_modes.h"
#include "ui/window_mode.h"

namespace thassarin {
namespace {

using TestMode = void (*)(const std::vector<std::string>& commandLine, std::ostream& out);

// The one error path: a failing mode writes one diagnostic line on standard
// error and nothing more on standard output.
int runTestMode(TestMode mode, const std::vector<std::string>& commandLine) {
  try {
    mode(commandLine, std::cout);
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
  switch (chooseMode(commandLine)) {
    case RunMode::selfTest: return runTestMode(selftest, commandLine);
    case RunMode::installTest: return runTestMode(installTest, commandLine);
    case RunMode::failureTest: return runTestMode(failureTest, commandLine);
    case RunMode::window: break;
  }
  return runWindow(argc, argv);
}

}  // namespace thassarin
