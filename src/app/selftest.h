// The built-in self-test of the trust rules, the file digest and the receipt reader.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace thassarin {

// Runs the thirteen checks in their fixed order on the fixture manifest named
// by element 2 of the command line, then writes the pass line to out. Throws
// UpdateError("selftest N failed") at the first failing check, or the file or
// JSON error of a step that cannot be done. Its temporary folder is gone on
// every way out.
void selftest(const std::vector<std::string>& commandLine, std::ostream& out);

}  // namespace thassarin
