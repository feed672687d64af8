#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace ornament {

// The way out to the terminal, which never blocks: a terminal that stops
// reading (a stalled link, Ctrl+S, a paused emulator) must not hold the
// program, nor a slow one make it fall behind its clock. Writes go through an
// open file description of the program's own, not blocking, so the shell's
// stays as it was. A frame goes to the terminal's queue as far as there is
// room; what did not fit waits and goes first, and no new frame is taken
// until it is out: frames are dropped, never queued.
class TerminalOutput {
 public:
  // Opens anew the terminal that `terminalFd` is on. Where that cannot be
  // done, writes go to `terminalFd` itself, and may block.
  explicit TerminalOutput(int terminalFd);
  ~TerminalOutput();
  TerminalOutput(const TerminalOutput&) = delete;
  TerminalOutput& operator=(const TerminalOutput&) = delete;

  // Whether everything handed over has gone to the terminal's queue.
  bool idle() const { return pending_.empty(); }
  // Hands over a frame and sends what the terminal takes now. Should the
  // frame before still wait, its rest is dropped: the new one must then
  // show everything.
  void send(std::string frame);
  // Sends more of what waits.
  void flush();
  // For poll: writable when the terminal has room again.
  int fd() const { return fd_; }
  // Whether the terminal has room for a byte now.
  bool hasRoom() const;

  // The last bytes before the terminal is given back: the rest of a frame is
  // dropped, and `bytes` go out as far as the terminal takes them within
  // `patience`; what it does not take then is dropped too.
  void sendLast(std::string_view bytes, std::chrono::milliseconds patience);

  // What a signal handler may use: the descriptor (or -1), and whether a
  // frame was cut off part-way, so that the last words must first end it.
  static int handlerFd();
  static bool cutOffPartWay();

 private:
  int fd_;
  bool ownFd_ = false;
  std::string pending_;
  std::size_t sent_ = 0;
};

// The bytes that end whatever a cut-off frame left open: an escape sequence
// (CAN cancels it) and the synchronised update.
inline constexpr std::string_view kEndCutOffFrame = "\x18\x1b[?2026l";

}  // namespace ornament
