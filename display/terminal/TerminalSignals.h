#pragma once

#include <termios.h>

#include <optional>
#include <string>

#include "base/Result.h"
#include "display/QuitSignals.h"

namespace ornament {

// Throws away what the terminal has not taken yet, only picture, and starts
// its output again should Ctrl+S have stopped it, so that the bytes that give
// the terminal back can go out. Safe in a signal handler.
void unblockTerminalOutput();

// The process-wide signals of a program in the terminal. The handlers only
// note what happened and wake the program's poll through a pipe; the program
// acts on it between frames, where ncurses may be called. The quit signals
// follow the one policy of every backend (QuitSignals), with its watchdog.
// Every other signal that would end the process (a crash, SIGPIPE, SIGALRM,
// SIGUSR1, a resource limit...) gives the terminal back first and then takes
// its course; one the parent set to be ignored stays ignored.
//
// Made before ncurses starts, so that ncurses, seeing handlers in place,
// installs none of its own (its SIGINT handler would exit with its own
// status). At most one exists at a time.
class TerminalSignals {
 public:
  // Fails, saying why, when the wake-up pipe cannot be had; nothing is
  // installed then.
  Status install();
  ~TerminalSignals();

  // Readable whenever a signal arrived or a Ctrl+Z waits; drain it once woken.
  int wakeFd() const;
  void drainWake();

  std::optional<int> quitStatus() const { return QuitSignals::status(); }
  // Each is true once for every time it happened since last asked.
  bool takeResize();
  bool takeContinue();
  // True while a Ctrl+Z (SIGTSTP) waits for stopHere().
  bool takeSuspend();

  // Stops the process as the Ctrl+Z that takeSuspend() saw would have, until
  // the shell continues it; returns at once when the shell has continued it
  // already. The terminal must have been given back first.
  void stopHere();

  // For a crash: the bytes that take the terminal back out of the program's
  // screen and the modes it had before. Sending them and setting the modes is
  // all a crashing process can safely do; armed while the program's screen is
  // up.
  static void armCrashRestore(const std::string& bytes, const termios& shellModes);
  static void disarmCrashRestore();
  // Gives the terminal back as armed, without blocking, once; then disarms.
  static void restoreNow();

 private:
  std::optional<QuitSignals> quit_;
  bool installed_ = false;
};

}  // namespace ornament
