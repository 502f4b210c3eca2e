// A private X server (Xvfb) for tests of the real launcher window, and a look
// at the top-level windows of a process on it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <sys/types.h>

namespace thassarin::testing {

struct TopLevelWindow {
  unsigned long id = 0;
  std::string title;  // _NET_WM_NAME
  bool dialog = false;  // _NET_WM_WINDOW_TYPE_DIALOG
  int width = 0;
  int height = 0;
};

struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB, row by row from the top
};

class XDisplay {
 public:
  // Starts Xvfb on a free display number and connects to it; throws when it
  // cannot.
  XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;
  ~XDisplay();

  // The value of DISPLAY for programs that should use this server.
  const std::string& name() const { return name_; }

  // The mapped top-level windows that the process owns (by _NET_WM_PID).
  std::vector<TopLevelWindow> windowsOf(pid_t process);

  // Asks the window to close, as a window manager's close button does
  // (WM_DELETE_WINDOW).
  void close(const TopLevelWindow& window);

  // Presses and releases the first mouse button at (x, y) of the window.
  void click(const TopLevelWindow& window, int x, int y);

  // The colour shown at (x, y) of the window, as 0xRRGGBB.
  unsigned long pixel(const TopLevelWindow& window, int x, int y);

  // Everything the window shows.
  Screenshot capture(const TopLevelWindow& window);

 private:
  pid_t server_ = -1;
  std::string name_;
  void* display_ = nullptr;
};

}  // namespace thassarin::testing
