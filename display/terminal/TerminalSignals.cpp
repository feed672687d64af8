#include "display/terminal/TerminalSignals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <vector>

#include "display/terminal/TerminalOutput.h"

namespace ornament {

namespace {

volatile sig_atomic_t resized = 0;
volatile sig_atomic_t suspendAsked = 0;
volatile sig_atomic_t continued = 0;
int wakePipe[2] = {-1, -1};

volatile sig_atomic_t crashRestoreArmed = 0;
char restoreBytes[256];
std::size_t restoreLength = 0;
struct termios savedShellModes;

void wake() {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] ssize_t n = write(wakePipe[1], &byte, 1);
  errno = saved;
}

void onResize(int) {
  resized = 1;
  wake();
}
void onSuspend(int) {
  suspendAsked = 1;
  wake();
}
void onContinue(int) {
  continued = 1;
  resized = 1;  // the terminal may have changed size while we were stopped
  wake();
}

// Writes what the terminal takes within a fifth of a second; the rest is
// dropped. Safe in a signal handler.
void sendWithoutBlocking(int fd, const char* bytes, std::size_t length) {
  for (int waits = 0; length > 0 && waits < 20;) {
    const ssize_t n = write(fd, bytes, length);
    if (n > 0) {
      bytes += n;
      length -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EAGAIN) {
      struct pollfd output {
        fd, POLLOUT, 0
      };
      poll(&output, 1, 10);
      ++waits;
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
}

void onFatalSignal(int signal) {
  const int saved = errno;
  TerminalSignals::restoreNow();
  errno = saved;
  // The handler was reset on entry: the signal, raised again, does what it
  // would have done (end the process, with a core dump for a crash), once
  // this handler returns.
  raise(signal);
}

// Every signal whose default is to end the process, but for the quit
// signals (SIGQUIT, Ctrl+\, is a quit signal here, not a crash) and those
// that cannot be caught; and the real-time ones.
constexpr int kFatalSignals[] = {
    SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGABRT, SIGTRAP, SIGSYS,  SIGPIPE,
    SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGPROF, SIGPOLL, SIGVTALRM,
};

struct SavedHandler {
  int signal;
  struct sigaction action;
};
std::vector<SavedHandler> savedHandlers;

void handle(int signal, void (*handler)(int), int flags) {
  struct sigaction current {};
  // One the parent set to be ignored (nohup, a pipeline's SIGPIPE) stays so.
  if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN &&
      !(current.sa_flags & SA_SIGINFO))
    return;
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  SavedHandler saved{signal, {}};
  sigaction(signal, &action, &saved.action);
  savedHandlers.push_back(saved);
}

void closeWakePipe() {
  for (int& fd : wakePipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

}  // namespace

void unblockTerminalOutput() {
  tcflush(STDOUT_FILENO, TCOFLUSH);
  // Output stopped by Ctrl+S starts again only with a start of our own: the
  // kernel starts a stop it did not make only after one it did.
  tcflow(STDOUT_FILENO, TCOOFF);
  tcflow(STDOUT_FILENO, TCOON);
}

Status TerminalSignals::install() {
  if (pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    wakePipe[0] = wakePipe[1] = -1;
    return Failure{std::string("cannot make a pipe: ") + std::strerror(errno)};
  }
  resized = 0;
  suspendAsked = 0;
  continued = 0;
  quit_.emplace(wake, QuitSignals::Watchdog{true, restoreNow});
  handle(SIGWINCH, onResize, SA_RESTART);
  handle(SIGTSTP, onSuspend, SA_RESTART);
  handle(SIGCONT, onContinue, SA_RESTART);
  for (int s : kFatalSignals) handle(s, onFatalSignal, SA_RESETHAND);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) handle(s, onFatalSignal, SA_RESETHAND);
  installed_ = true;
  return {};
}

TerminalSignals::~TerminalSignals() {
  if (!installed_) return;
  disarmCrashRestore();
  for (auto it = savedHandlers.rbegin(); it != savedHandlers.rend(); ++it)
    sigaction(it->signal, &it->action, nullptr);
  savedHandlers.clear();
  quit_.reset();
  closeWakePipe();
}

int TerminalSignals::wakeFd() const {
  return wakePipe[0];
}

void TerminalSignals::drainWake() {
  char bytes[64];
  while (read(wakePipe[0], bytes, sizeof bytes) > 0) {
  }
}

namespace {
bool take(volatile sig_atomic_t& flag) {
  if (!flag) return false;
  flag = 0;
  return true;
}
}  // namespace

bool TerminalSignals::takeResize() {
  return take(resized);
}
bool TerminalSignals::takeSuspend() {
  return take(suspendAsked);
}
bool TerminalSignals::takeContinue() {
  return take(continued);
}

void TerminalSignals::stopHere() {
  struct sigaction stop {
  }, ours{};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, &ours);
  raise(SIGTSTP);  // stops here until the shell continues the program
  sigaction(SIGTSTP, &ours, nullptr);
  // Our own stop, not someone else's: the caller restores the screen itself.
  continued = 0;
}

void TerminalSignals::armCrashRestore(const std::string& bytes, const termios& shellModes) {
  crashRestoreArmed = 0;
  restoreLength = std::min(bytes.size(), sizeof restoreBytes);
  std::memcpy(restoreBytes, bytes.data(), restoreLength);
  savedShellModes = shellModes;
  crashRestoreArmed = 1;
}

void TerminalSignals::disarmCrashRestore() {
  crashRestoreArmed = 0;
}

void TerminalSignals::restoreNow() {
  if (!crashRestoreArmed) return;
  crashRestoreArmed = 0;
  // A terminal stopped by Ctrl+S, or one that has stopped reading, would
  // hold a write forever: what it takes within a moment goes out.
  unblockTerminalOutput();
  const int own = TerminalOutput::handlerFd();
  const int fd = own >= 0 ? own : STDOUT_FILENO;
  if (TerminalOutput::cutOffPartWay())
    sendWithoutBlocking(fd, kEndCutOffFrame.data(), kEndCutOffFrame.size());
  sendWithoutBlocking(fd, restoreBytes, restoreLength);
  tcsetattr(STDOUT_FILENO, TCSANOW, &savedShellModes);
}

}  // namespace ornament
