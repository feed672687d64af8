/*
 * Looks for input without reading it: SDL's queue and Xlib's are checked first, then the
 * connection's descriptor is polled. The queues must come first, because an event already taken
 * off the connection no longer makes the descriptor readable.
 */
#include "display/window/XEventWatch.h"

#include <SDL_syswm.h>
#include <poll.h>

#include <cerrno>

// Last: Xlib defines macros with common names (None, Status, Bool).
#include <X11/Xlib.h>

namespace ornament {

XEventWatch::XEventWatch(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  connection_ = info.info.x11.display;
  fd_ = ConnectionNumber(info.info.x11.display);
}

bool XEventWatch::eventsWaiting() {
  return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0 ||
         XEventsQueued(static_cast<::Display*>(connection_), QueuedAlready) > 0;
}

bool XEventWatch::worthPumping(Clock::time_point now) {
  if (!connection_ || now - lastPumped_ >= kLongestQuiet || eventsWaiting()) return true;
  pollfd connection{fd_, POLLIN, 0};
  return poll(&connection, 1, 0) != 0;
}

void XEventWatch::waitForInput(Clock::time_point until) {
  if (!connection_) return;
  // Comes before the sleep: the reply to a request still in Xlib's buffer could not end the wait.
  XFlush(static_cast<::Display*>(connection_));
  if (eventsWaiting()) return;
  const auto left = until - Clock::now();
  if (left <= Clock::duration::zero()) return;
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
  // 1.5 s left becomes 1 and 500,000,000; ppoll refuses a nanosecond part of a whole second or
  // more.
  const timespec timeout{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
  pollfd connection{fd_, POLLIN, 0};
  // A signal ends the wait early (EINTR), as it should.
  ppoll(&connection, 1, &timeout, nullptr);
}

}  // namespace ornament
