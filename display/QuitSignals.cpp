#include "display/QuitSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace ornament {

namespace {

// A handler may only set a flag and write to a pipe.
volatile std::sig_atomic_t firstSignal = 0;
int wakeFd = -1;

constexpr char kSignalled = 's', kStop = 'x';

void onSignal(int signal) {
  const int savedErrno = errno;
  if (firstSignal == 0) firstSignal = signal;
  if (wakeFd >= 0) [[maybe_unused]]
    auto written = write(wakeFd, &kSignalled, 1);
  errno = savedErrno;
}

// Ends the process with `status` unless it has ended by itself meanwhile.
void startWatchdog(int status, QuitSignals::Watchdog watchdog) {
  std::thread([status, watchdog] {
    std::this_thread::sleep_for(QuitSignals::kOrderlyEndLimit);
    if (watchdog.lastResort) watchdog.lastResort();
    _exit(status);
  }).detach();
}

}  // namespace

QuitSignals::QuitSignals(std::function<void()> wake, Watchdog watchdog)
    : wake_(std::move(wake)), watchdog_(watchdog) {
  firstSignal = 0;
  if (pipe2(pipe_, O_CLOEXEC) == 0) {
    // A full pipe must never block the handler; one byte waiting is enough.
    fcntl(pipe_[1], F_SETFL, O_NONBLOCK);
    wakeFd = pipe_[1];
    watcher_ = std::thread([this] { watch(); });
  }
  struct sigaction action {};
  action.sa_handler = onSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    // One the parent set to be ignored (nohup, a shell's background job's
    // SIGINT) stays ignored: the parent asked that it not end the program.
    if (sigaction(kSignals[i], nullptr, &previous_[i]) == 0 && previous_[i].sa_handler == SIG_IGN &&
        !(previous_[i].sa_flags & SA_SIGINFO))
      continue;
    sigaction(kSignals[i], &action, &previous_[i]);
  }
}

QuitSignals::~QuitSignals() {
  for (std::size_t i = 0; i < std::size(kSignals); ++i)
    sigaction(kSignals[i], &previous_[i], nullptr);
  wakeFd = -1;
  if (watcher_.joinable()) {
    while (write(pipe_[1], &kStop, 1) < 0 && errno == EINTR) {
    }
    watcher_.join();
  }
  for (int fd : pipe_)
    if (fd >= 0) close(fd);
}

std::optional<int> QuitSignals::status() {
  const int signal = firstSignal;
  if (signal == 0) return std::nullopt;
  return 128 + signal;
}

void QuitSignals::watch() {
  // The signals go to the other threads, which they are meant to interrupt.
  sigset_t quitSignals;
  sigemptyset(&quitSignals);
  for (int signal : kSignals) sigaddset(&quitSignals, signal);
  pthread_sigmask(SIG_BLOCK, &quitSignals, nullptr);
  bool watched = false;
  for (;;) {
    char byte = 0;
    const ssize_t n = read(pipe_[0], &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || byte == kStop) return;
    if (watchdog_.armed && !watched) {
      watched = true;
      startWatchdog(*status(), watchdog_);
    }
    wake_();
  }
}

}  // namespace ornament
