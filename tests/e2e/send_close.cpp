// send-close WINDOW-ID [PID]: asks an X window to close, as a window manager's
// close button does: a WM_DELETE_WINDOW message of the WM_PROTOCOLS protocol.
// (The xdotool of Debian 12 can only destroy a window, which no program would
// see as a polite request.)
//
// Given the PID of the window's program, it then waits up to 60 s for that
// process to end and prints how many milliseconds passed from sending the
// request to the end (status 3 if it did not end in time). The process need
// not be its child: it is watched through a pidfd, which becomes readable as
// the process exits, before its parent reaps it.

#include <X11/Xlib.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kLongestWaitMs = 60'000;

int openPidfd(pid_t pid) {
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: send-close WINDOW-ID [PID]\n");
    return 2;
  }
  int pidfd = -1;
  if (argc == 3) {
    pidfd = openPidfd(static_cast<pid_t>(std::strtol(argv[2], nullptr, 10)));
    if (pidfd < 0) {
      std::fprintf(stderr, "send-close: cannot watch process %s: %s\n", argv[2],
                   std::strerror(errno));
      return 1;
    }
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "send-close: cannot open the display\n");
    return 1;
  }
  const Window window = std::strtoul(argv[1], nullptr, 0);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const auto sentAt = std::chrono::steady_clock::now();
  const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
  if (!sent) return 1;
  if (pidfd < 0) return 0;

  struct pollfd watched {
    pidfd, POLLIN, 0
  };
  int ready;
  while ((ready = poll(&watched, 1, kLongestWaitMs)) < 0 && errno == EINTR) {
  }
  const auto ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sentAt).count();
  close(pidfd);
  if (ready <= 0) {
    std::fprintf(stderr, "send-close: process %s still runs after %d s\n", argv[2],
                 kLongestWaitMs / 1000);
    return 3;
  }
  std::printf("%.1f\n", ms);
  return 0;
}
