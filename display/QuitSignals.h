#pragma once

#include <signal.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

namespace ornament {

// What the quit watchdog does (see QuitSignals).
struct QuitWatchdog {
  bool armed = true;  // off only where nothing can be stuck (a test)
  void (*lastResort)() = nullptr;
};

// The one quit policy of every backend. While it lives, SIGINT, SIGTERM,
// SIGHUP and SIGQUIT no longer kill the process: they note the status a shell
// expects (128 + the signal) for the program to end with cleanly (SIGQUIT,
// too, ends the program, with its screen or terminal given back and no core
// dump), and `wake` runs on a thread of its own so that a thread blocked
// waiting for events can be woken. (A signal alone does not wake it: event
// loops retry a wait that a signal interrupted.) A signal the parent set to
// be ignored stays ignored. At most one exists at a time.
//
// A program whose display can stop answering (a stopped X server, a terminal
// that no longer reads) may be stuck where it cannot hear the request; a
// watchdog, armed by the first signal, then ends the process with the same
// status once kOrderlyEndLimit has passed, after `lastResort` (which must be
// safe in a signal handler) has given back what it can. It outlives the
// object, since the stuck part may be the backend's own teardown.
//
// Who owns which signal, and why:
// - QuitSignals: SIGINT, SIGTERM, SIGHUP, SIGQUIT, the user's ways of asking
//   to end, for the window and the terminal alike.
// - TerminalSignals (display/terminal): SIGWINCH, SIGTSTP and SIGCONT, which
//   only a terminal has; and every signal that would end the process at once
//   (crashes, SIGPIPE, SIGALRM, SIGUSR1, the resource limits...), for which it
//   gives the terminal back before the signal takes its course.
// - record/Interruption: the recorder's own, which uses none of the above:
//   every signal that would end a run and may be caught (the four above,
//   SIGPIPE, SIGXCPU, the alarms, the user's and the real-time ones) stops
//   it between steps, so that it unwinds and leaves no temporary; SIGXFSZ is
//   ignored, so that a file size limit is a write error; crashes end it at
//   once. It has no screen to give back.
class QuitSignals {
 public:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  static constexpr std::chrono::milliseconds kOrderlyEndLimit{750};

  using Watchdog = QuitWatchdog;

  explicit QuitSignals(std::function<void()> wake, Watchdog watchdog = {});
  ~QuitSignals();
  QuitSignals(const QuitSignals&) = delete;
  QuitSignals& operator=(const QuitSignals&) = delete;

  // The exit status for the first quit signal since construction, if any.
  static std::optional<int> status();

 private:
  void watch();

  std::function<void()> wake_;
  Watchdog watchdog_;
  int pipe_[2] = {-1, -1};
  std::thread watcher_;
  struct sigaction previous_[std::size(kSignals)] = {};
};

}  // namespace ornament
