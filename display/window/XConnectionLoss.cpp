#include "display/window/XConnectionLoss.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ornament {

namespace {

// Xlib's types, as far as they are used here: only the pointer is passed on.
struct XlibDisplay;
using IoErrorHandler = int (*)(XlibDisplay*);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);

// The whole line, made before it is needed: the handler only writes it.
std::string& lossLine() {
  static std::string line;
  return line;
}

[[noreturn]] int onConnectionLost(XlibDisplay*) {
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

void endOnXConnectionLoss(const std::string& display) {
  // The Xlib that SDL uses, whether linked in or loaded by SDL itself.
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (!xlib) return;
  auto setHandler = reinterpret_cast<SetIoErrorHandler>(dlsym(xlib, "XSetIOErrorHandler"));
  if (setHandler) {
    lossLine() = std::string(program_invocation_short_name) +
                 ": lost the connection to the X server on DISPLAY=" + display + "\n";
    setHandler(onConnectionLost);
  }
  // Loaded still, by whoever loaded it first.
  dlclose(xlib);
}

}  // namespace ornament
