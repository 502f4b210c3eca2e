/*
 * Runs a private Xvfb server for the tests and inspects and drives windows on it through Xlib. The
 * constructor starts Xvfb with `-displayfd 3` on a pipe, reads the display number it writes, forms
 * `name_` as ":N" and connects. `windowsOf` filters the root window's children by `_NET_WM_PID`
 * and viewability. `close` and `click` send synthetic events, and `pixel` and `capture` read
 * window contents with `XGetImage`, masked to 24 bits. The destructor closes the connection before
 * it terminates and reaps the server.
 */
#include "x_display.h"

#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace thassarin::testing {
namespace {

// The header keeps the connection as `void*`, so each method casts it back here.
Display* display(void* handle) { return static_cast<Display*>(handle); }

// Windows come and go while the tests look at them; a request about a window
// that has just gone is not a failure of the test.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

// Reads up to 1<<16 32-bit units of the named property. The result is empty when the property is
// absent, has another type or cannot be read.
std::vector<unsigned char> property(Display* x, Window window, const char* name, Atom type) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  const Atom atom = XInternAtom(x, name, False);
  std::vector<unsigned char> bytes;
  if (XGetWindowProperty(x, window, atom, 0, 1 << 16, False, type, &actualType, &format, &count,
                         &remaining, &data) == Success &&
      data != nullptr) {
    // 32-bit items arrive as longs.
    const std::size_t size = format == 32 ? count * sizeof(long) : count * (format / 8);
    bytes.assign(data, data + size);
  }
  // Freed whenever Xlib handed back data, including when the call did not report Success.
  if (data != nullptr) XFree(data);
  return bytes;
}

// Reinterprets the bytes as longs, which matches `property` sizing 32-bit items as `sizeof(long)`
// each; e.g. a one-item `_NET_WM_PID` on a 64-bit build is 8 bytes and yields one value.
std::vector<long> cardinals(Display* x, Window window, const char* name, Atom type) {
  const auto bytes = property(x, window, name, type);
  std::vector<long> values(bytes.size() / sizeof(long));
  for (std::size_t i = 0; i < values.size(); ++i) {
    values[i] = reinterpret_cast<const long*>(bytes.data())[i];
  }
  return values;
}

}  // namespace

XDisplay::XDisplay() {
  int ready[2];
  if (::pipe(ready) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Xvfb's end of the pipe becomes descriptor 3 to match `-displayfd 3`; its stdout and stderr go
  // to `/dev/null` so its chatter stays out of test output.
  posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  char program[] = "/usr/bin/Xvfb";
  char displayFd[] = "-displayfd";
  char three[] = "3";
  char screen[] = "-screen";
  char zero[] = "0";
  char size[] = "1024x768x24";
  char noTcp[] = "-nolisten";
  char tcp[] = "tcp";
  char* argv[] = {program, displayFd, three, screen, zero, size, noTcp, tcp, nullptr};
  const int spawned = posix_spawn(&server_, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ready[1]);
  if (spawned != 0) {
    ::close(ready[0]);
    throw std::system_error(spawned, std::generic_category(), "cannot start Xvfb");
  }
  std::string number;
  char c = 0;
  while (::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(ready[0]);
  // Nothing before the newline or end of file means Xvfb never reported a display.
  if (number.empty()) throw std::runtime_error("Xvfb gave no display number");
  name_ = ":" + number;
  // Set before connecting and for the whole process, so an error about a window that has just
  // vanished does not reach Xlib's default handler, which ends the program.
  XSetErrorHandler(ignoreErrors);
  display_ = XOpenDisplay(name_.c_str());
  if (display_ == nullptr) throw std::runtime_error("cannot connect to Xvfb at " + name_);
}

XDisplay::~XDisplay() {
  // The connection is closed before the server is terminated; `SIGTERM` is then followed by
  // `waitpid` to reap it.
  if (display_ != nullptr) XCloseDisplay(display(display_));
  if (server_ > 0) {
    ::kill(server_, SIGTERM);
    ::waitpid(server_, nullptr, 0);
  }
}

std::vector<TopLevelWindow> XDisplay::windowsOf(pid_t process) {
  Display* x = display(display_);
  XSync(x, False);
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<TopLevelWindow> result;
  // Only direct children of the root are examined; with no window manager started here, an
  // application's top-level windows sit right under the root.
  if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count) == 0) return result;
  const Atom dialogType = XInternAtom(x, "_NET_WM_WINDOW_TYPE_DIALOG", False);
  for (unsigned int i = 0; i < count; ++i) {
    const Window window = children[i];
    const auto pid = cardinals(x, window, "_NET_WM_PID", XA_CARDINAL);
    // Windows with no pid property, or another process's pid, are skipped; only the first value is
    // compared.
    if (pid.empty() || pid.front() != process) continue;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(x, window, &attributes) == 0 ||
        attributes.map_state != IsViewable) {
      continue;
    }
    TopLevelWindow top;
    top.id = window;
    top.width = attributes.width;
    top.height = attributes.height;
    const auto title = property(x, window, "_NET_WM_NAME", XInternAtom(x, "UTF8_STRING", False));
    top.title.assign(title.begin(), title.end());
    // A window may list several types; it counts as a dialog if any one of them is the dialog
    // type.
    for (const long type : cardinals(x, window, "_NET_WM_WINDOW_TYPE", XA_ATOM)) {
      if (static_cast<Atom>(type) == dialogType) top.dialog = true;
    }
    result.push_back(top);
  }
  if (children != nullptr) XFree(children);
  return result;
}

// Sends the `WM_PROTOCOLS` client message carrying `WM_DELETE_WINDOW` with a format of 32; with no
// event mask it reaches the client that created the window.
void XDisplay::close(const TopLevelWindow& window) {
  Display* x = display(display_);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window.id;
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(x, window.id, False, NoEventMask, &event);
  XFlush(x);
}

// The point is translated to root coordinates so `x_root` and `y_root` agree with `x` and `y`; the
// release carries `Button1Mask` because the button is still held when it is released.
void XDisplay::click(const TopLevelWindow& window, int x, int y) {
  Display* xd = display(display_);
  Window child = 0;
  int rootX = 0;
  int rootY = 0;
  XTranslateCoordinates(xd, window.id, DefaultRootWindow(xd), x, y, &rootX, &rootY, &child);
  for (const int type : {ButtonPress, ButtonRelease}) {
    XEvent event{};
    event.xbutton.type = type;
    event.xbutton.window = window.id;
    event.xbutton.root = DefaultRootWindow(xd);
    event.xbutton.x = x;
    event.xbutton.y = y;
    event.xbutton.x_root = rootX;
    event.xbutton.y_root = rootY;
    event.xbutton.button = Button1;
    event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
    event.xbutton.same_screen = True;
    event.xbutton.time = CurrentTime;
    // No event mask: the event goes to the window's own client, whatever
    // input it selected.
    XSendEvent(xd, window.id, False, NoEventMask, &event);
  }
  XFlush(xd);
}

// A failed 1×1 read, for example of a window that has just gone, returns 0, the same value as
// black.
unsigned long XDisplay::pixel(const TopLevelWindow& window, int x, int y) {
  Display* xd = display(display_);
  XImage* image = XGetImage(xd, window.id, x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return 0;
  const unsigned long value = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  return value & 0xFFFFFF;
}

// The size comes from the `TopLevelWindow` recorded by `windowsOf`; if the read fails, the
// screenshot stays empty at 0×0.
Screenshot XDisplay::capture(const TopLevelWindow& window) {
  Display* xd = display(display_);
  Screenshot shot;
  XImage* image =
      XGetImage(xd, window.id, 0, 0, static_cast<unsigned>(window.width),
                static_cast<unsigned>(window.height), AllPlanes, ZPixmap);
  if (image == nullptr) return shot;
  shot.width = window.width;
  shot.height = window.height;
  // Exactly width×height pixels are pushed, row by row from the top, in the order that
  // `Screenshot` documents.
  shot.pixels.reserve(static_cast<std::size_t>(window.width) * window.height);
  for (int y = 0; y < window.height; ++y) {
    for (int x = 0; x < window.width; ++x) {
      shot.pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
    }
  }
  XDestroyImage(image);
  return shot;
}

}  // namespace thassarin::testing
