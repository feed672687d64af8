#pragma once

#include <SDL.h>

#include <chrono>

namespace ornament {

// Spares the program the cost of asking SDL for events that have not come.
// The drawing calls for keys and waits 420 times a second; each time SDL's
// x11 driver reads its connection several times over, only to find nothing,
// which cost more than drawing the picture. On X11 the watch first looks
// whether anything has come (SDL's queue, Xlib's, or bytes on the
// connection: one look, without reading), and waits for the connection to
// have something to read, or for the time, in one sleep. Elsewhere (no X
// connection) it always says to ask, and cannot wait.
class XEventWatch {
 public:
  using Clock = std::chrono::steady_clock;

  // Watches the connection of SDL's window `window` (null: none).
  explicit XEventWatch(SDL_Window* window);

  // Whether SDL's events should be pumped now: something may have come, or
  // SDL has not been asked for kLongestQuiet (it has chores of its own to
  // do when pumped).
  bool worthPumping(Clock::time_point now);
  // SDL has just been asked.
  void pumped(Clock::time_point now) { lastPumped_ = now; }

  // Whether waitForInput can wait here.
  bool canWait() const { return connection_ != nullptr; }
  // Sends what waits to be sent, then sleeps until the connection has
  // something to read, an event waits, a signal comes, or `until`.
  void waitForInput(Clock::time_point until);

  static constexpr std::chrono::milliseconds kLongestQuiet{100};

 private:
  bool eventsWaiting();

  void* connection_ = nullptr;  // the X Display, kept untyped: Xlib's names stay out
  int fd_ = -1;
  Clock::time_point lastPumped_{};
};

}  // namespace ornament
