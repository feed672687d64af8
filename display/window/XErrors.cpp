#include "display/window/XErrors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <unistd.h>
// Xlib's Status macro would rename the project's failure type below.
#undef Status

#include <cerrno>
#include <cstring>
#include <optional>

#include "display/window/XServerProbe.h"

namespace ornament {

namespace {

XErrorHandler previousErrorHandler = nullptr;
// Set and read on the program's one thread: Xlib calls its handler from
// inside the request that met the error.
XID forgivenWindow = 0;
bool lostForgivenWindow = false;

int onProtocolError(::Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  if (lostForgivenWindow) return 0;
  if (forgivenWindow && error->resourceid == forgivenWindow &&
      (error->error_code == BadWindow || error->error_code == BadDrawable)) {
    lostForgivenWindow = true;
    return 0;
  }
  return previousErrorHandler ? previousErrorHandler(display, error) : 0;
}

// The whole line, made before it is needed: the handler only writes it.
std::string& lossLine() {
  static std::string line;
  return line;
}
// Where the server is, to ask whether it is still there.
std::optional<XServerAddress>& lostServer() {
  static std::optional<XServerAddress> address;
  return address;
}
// A server that still answers does so at once: this only bounds a busy one.
constexpr std::chrono::seconds kStillThereLimit{2};

[[noreturn]] int onConnectionLost(::Display*) {
  // A server that still answers closed this connection on another client's
  // word (XKillClient: xdotool windowkill, a window manager's forced close):
  // the window was closed, by force, and the program ends as after a close.
  if (lostServer() && xServerState(*lostServer(), kStillThereLimit) == XServerState::Answers)
    _exit(0);
  const std::string& line = lossLine();
  std::size_t written = 0;
  while (written < line.size()) {
    const ssize_t n = write(STDERR_FILENO, line.data() + written, line.size() - written);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      break;
    }
  }
  // Not exit(): nothing is left to save, and the atexit handlers of the
  // libraries would try the lost connection again.
  _exit(1);
}

}  // namespace

void forgiveLossOfWindow(unsigned long window) {
  forgivenWindow = window;
  lostForgivenWindow = false;
}

bool windowLost() {
  return lostForgivenWindow;
}

void handleXErrors(const std::string& display) {
  // The handlers are the process's, in the one Xlib that SDL's x11 driver
  // loads too: set before SDL connects, they are the ones its connection meets.
  lossLine() = std::string(program_invocation_short_name) +
               ": lost the connection to the X server on DISPLAY=" + display + "\n";
  lostServer() = xServerAddress(display);
  XSetIOErrorHandler(onConnectionLost);
  const XErrorHandler before = XSetErrorHandler(onProtocolError);
  if (before != onProtocolError) previousErrorHandler = before;
}

}  // namespace ornament
