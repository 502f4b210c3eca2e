/*
 * Reads the mode and the test modes' input path straight from the argument list, with no option
 * parser. chooseMode() looks for exact flags in a fixed order, and modePath() takes the third
 * element.
 */
#include "app/run_mode.h"

#include <algorithm>
#include <stdexcept>

namespace thassarin {
namespace {

bool holds(const std::vector<std::string>& commandLine, const char* flag) {
  // Only an exact element matches, so "--selftest=x" counts as no flag.
  return std::find(commandLine.begin(), commandLine.end(), flag) != commandLine.end();
}

}  // namespace

RunMode chooseMode(const std::vector<std::string>& commandLine) {
  if (holds(commandLine, "--selftest")) return RunMode::selfTest;
  if (holds(commandLine, "--install-test")) return RunMode::installTest;
  if (holds(commandLine, "--failure-test")) return RunMode::failureTest;
  return RunMode::window;
}

std::filesystem::path modePath(const std::vector<std::string>& commandLine) {
  if (commandLine.size() < 3) {
    throw std::invalid_argument(
        "missing path: the test modes are run as PROGRAM FLAG PATH (for example "
        "thassarin-launcher --selftest FIXTURE)");
  }
  return std::filesystem::absolute(commandLine[2]);
}

}  // namespace thassarin
