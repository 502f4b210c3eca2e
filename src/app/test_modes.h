// The headless install and failure tests: the real update transaction on an
// install root named on the command line.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace thassarin {

// Runs update() on the root of element 2, writing every status line without a
// fraction, then "UPDATER_INSTALL_PASS: " and the bundle's path, to out.
// Throws what update() throws.
void installTest(const std::vector<std::string>& commandLine, std::ostream& out);

// Points the root of element 2 at a manifest the server does not have and
// proves that the failed update left the receipt byte for byte as it was and
// the active bundle valid, then writes "UPDATER_FAILURE_PRESERVES_INSTALL_PASS".
// Throws UpdateError("Fallback state changed") when the install changed or the
// update did not fail, and the read or validation error otherwise.
void failureTest(const std::vector<std::string>& commandLine, std::ostream& out);

}  // namespace thassarin
