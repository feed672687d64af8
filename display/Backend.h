#pragma once

#include <optional>

#include "display/Clock.h"
#include "display/KeyBuffer.h"
#include "display/Screen.h"

namespace ornament {

// What shows the machine to the user: a window, a terminal, or nothing at all.
// The Display owns the pixels and every rule of the screen and the keyboard;
// a backend only shows what the Screen holds, hands over host keys, and keeps
// time. It never writes pixels and never sees the program's drawing state.
// (The recorder's backend is told by the run's observer whether playback has
// begun: a phase the Display announces to every observer, not drawing state.)
//
// clang-format off
// | operation     | called                                 | may assume / must do                      |
// |---------------|----------------------------------------|-------------------------------------------|
// | show          | whenever time is about to pass, and    | may skip: draw only when a refresh is due |
// |               | once more when the program ends        | and screen.revision() has changed         |
// | collectKeys   | just before every key poll             | push the host keys that arrived, oldest   |
// |               |                                        | first, translated into PC key codes       |
// | now           | when pacing                            | monotonic ticks, never the wall time      |
// | waitUntil     | when the program has run ahead of time | return at the deadline, or early once a   |
// |               |                                        | quit is requested; keep the UI alive and  |
// |               |                                        | push keys into `keys` as they arrive      |
// | quitRequested | after every wait and before every poll | the exit status the user asked for        |
// clang-format on
//
// Keys go straight into the Display's one type-ahead buffer, as a PC's
// keyboard interrupt put them, so its bound of 15 holds for every backend.
// A person's keys, typed in real time, go in by KeyBuffer::push, and each
// then acts at the first poll that acts on it: one press of Enter ends
// playback, though every key meets the speed poll first (see KeyBuffer).
// Only a script of keys addressed to polls uses pushForNextPoll.
//
// Every operation is called from the program's one thread, inside one of the
// Display's own calls. The Screen handed to show is the Display's own: a
// backend may keep a pointer to it and read it during later calls (in
// waitUntil, to redraw a resized window), never after the Display is gone.
//
// A backend may throw from any operation to stop the run where it stands (the
// headless backend throws PowerOff at its stop moment); the Display lets it
// through untouched, and whoever started the run catches it. A quit the user
// asked for is not thrown: it is reported by quitRequested, and the Display
// ends the program itself.
class Backend {
 public:
  virtual ~Backend() = default;

  virtual void show(const Screen& screen) = 0;
  virtual void collectKeys(KeyBuffer& keys) = 0;
  virtual Ticks now() = 0;
  virtual void waitUntil(Ticks deadline, KeyBuffer& keys) = 0;
  // Set when the user asked the program to end (closed the window, sent a
  // signal): the status to exit with.
  virtual std::optional<int> quitRequested() = 0;
};

}  // namespace ornament
