#include "display/QuitSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace ornament {

namespace {

// A handler may only set a flag and write to a pipe.
volatile std::sig_atomic_t signalled = 0;
int wakeFd = -1;

constexpr char kSignalled = 's', kStop = 'x';

void onSignal(int) {
  const int savedErrno = errno;
  signalled = 1;
  if (wakeFd >= 0) [[maybe_unused]]
    auto written = write(wakeFd, &kSignalled, 1);
  errno = savedErrno;
}

}  // namespace

QuitSignals::QuitSignals(std::function<void()> wake) : wake_(std::move(wake)) {
  signalled = 0;
  if (pipe2(pipe_, O_CLOEXEC) == 0) {
    // A full pipe must never block the handler; one byte waiting is enough.
    fcntl(pipe_[1], F_SETFL, O_NONBLOCK);
    wakeFd = pipe_[1];
    watcher_ = std::thread([this] { watch(); });
  }
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &previousInt_);
  sigaction(SIGTERM, &action, &previousTerm_);
}

QuitSignals::~QuitSignals() {
  sigaction(SIGINT, &previousInt_, nullptr);
  sigaction(SIGTERM, &previousTerm_, nullptr);
  wakeFd = -1;
  if (watcher_.joinable()) {
    while (write(pipe_[1], &kStop, 1) < 0 && errno == EINTR) {
    }
    watcher_.join();
  }
  for (int fd : pipe_)
    if (fd >= 0) close(fd);
}

bool QuitSignals::raised() {
  return signalled;
}

void QuitSignals::watch() {
  // The signals go to the other threads, which they are meant to interrupt.
  sigset_t quitSignals;
  sigemptyset(&quitSignals);
  sigaddset(&quitSignals, SIGINT);
  sigaddset(&quitSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &quitSignals, nullptr);
  for (;;) {
    char byte = 0;
    const ssize_t n = read(pipe_[0], &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || byte == kStop) return;
    wake_();
  }
}

}  // namespace ornament
