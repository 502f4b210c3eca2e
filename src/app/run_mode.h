// Which mode the command line asks for, and the path that test modes read.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace thassarin {

enum class RunMode { selfTest, installTest, failureTest, window };

// A flag counts anywhere on the command line, element 0 included; when several
// are present "--selftest" wins over "--install-test", which wins over
// "--failure-test". No flag means the window.
RunMode chooseMode(const std::vector<std::string>& commandLine);

// Element 2 of the command line as an absolute path (a relative one is taken
// from the current folder), whatever it holds and wherever the flag stands.
// Throws std::invalid_argument when the command line has no element 2.
std::filesystem::path modePath(const std::vector<std::string>& commandLine);

}  // namespace thassarin
