// Process entry: picks the run mode and owns the one error path of the test modes.
#pragma once

namespace thassarin {

// Runs the mode that the command line asks for and gives the exit status:
// 0 when a test mode passed or the window's event loop returned, 1 when a test
// mode failed (after one diagnostic line on standard error).
int runLauncher(int argc, char** argv);

}  // namespace thassarin
