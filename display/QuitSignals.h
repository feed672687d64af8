#pragma once

#include <signal.h>

#include <functional>
#include <thread>

namespace ornament {

// While it lives, SIGINT and SIGTERM no longer kill the process: they raise a
// flag for the program to end cleanly, and `wake` runs on a thread of its own
// so that a thread blocked waiting for events can be woken. (A signal alone
// does not wake it: event loops retry a wait that a signal interrupted.)
// At most one exists at a time.
class QuitSignals {
 public:
  explicit QuitSignals(std::function<void()> wake);
  ~QuitSignals();
  QuitSignals(const QuitSignals&) = delete;
  QuitSignals& operator=(const QuitSignals&) = delete;

  // Whether SIGINT or SIGTERM arrived since construction.
  static bool raised();

 private:
  void watch();

  std::function<void()> wake_;
  int pipe_[2] = {-1, -1};
  std::thread watcher_;
  struct sigaction previousInt_ {};
  struct sigaction previousTerm_ {};
};

}  // namespace ornament
