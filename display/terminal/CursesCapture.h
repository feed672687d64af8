#pragma once

#include <string>

#include "base/Result.h"

namespace ornament {

// Puts memory in place of the terminal on ncurses' output descriptor, for
// the life of the object: ncurses' writes block when the terminal stops
// reading, and it retries them for good. What it writes is taken from here
// and sent, with the picture, as one frame through TerminalOutput. ncurses
// can no longer set the terminal's modes through that descriptor then: the
// backend sets them itself.
class CursesCapture {
 public:
  explicit CursesCapture(int cursesFd);
  ~CursesCapture();
  CursesCapture(const CursesCapture&) = delete;
  CursesCapture& operator=(const CursesCapture&) = delete;

  // Fails, saying why, when no memory file could be had: ncurses then writes
  // to the terminal itself.
  const Status& ready() const { return ready_; }
  // What ncurses wrote since the last take.
  std::string take();

 private:
  int cursesFd_;
  int terminal_ = -1;  // what cursesFd_ was, put back at the end
  int memory_ = -1;
  Status ready_;
};

}  // namespace ornament
