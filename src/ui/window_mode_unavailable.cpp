#include <iostream>

#include "ui/window_mode.h"

namespace thassarin {

// A build without Qt has no window; the test modes still work.
int runWindow(int, char**) {
  std::cerr << "the launcher window is not available in this build\n";
  return 1;
}

}  // namespace thassarin
