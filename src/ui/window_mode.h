// The launcher's window mode.
#pragma once

namespace thassarin {

// Runs the launcher window until it quits and gives the exit status: 0 when it
// quit normally (also after telling the player that another launcher is
// open), 1 when the per-user data folder is unknown (after saying so).
int runWindow(int argc, char** argv);

}  // namespace thassarin
