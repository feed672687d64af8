#pragma once

#include <signal.h>

#include <functional>
#include <optional>
#include <thread>

namespace ornament {

// The one quit policy of every backend. While it lives, SIGINT, SIGTERM,
// SIGHUP and SIGQUIT no longer kill the process: they note the status a shell
// expects (128 + the signal) for the program to end with cleanly (SIGQUIT, too,
// ends the program, with its screen or terminal given back and no core dump), and `wake` runs on a
// thread of its own so that a thread blocked waiting for events can be woken.
// (A signal alone does not wake it: event loops retry a wait that a signal
// interrupted.) At most one exists at a time.
class QuitSignals {
 public:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

  explicit QuitSignals(std::function<void()> wake);
  ~QuitSignals();
  QuitSignals(const QuitSignals&) = delete;
  QuitSignals& operator=(const QuitSignals&) = delete;

  // The exit status for the first quit signal since construction, if any.
  static std::optional<int> status();

 private:
  void watch();

  std::function<void()> wake_;
  int pipe_[2] = {-1, -1};
  std::thread watcher_;
  struct sigaction previous_[std::size(kSignals)] = {};
};

}  // namespace ornament
