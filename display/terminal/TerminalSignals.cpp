#include "display/terminal/TerminalSignals.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/signalfd.h>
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
volatile sig_atomic_t continued = 0;
int wakePipe[2] = {-1, -1};
int suspendFd = -1;  // readable while a SIGTSTP waits, blocked
int wakeSet = -1;    // readable when the pipe or suspendFd is
bool suspendWasBlocked = false;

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

// One the parent set to be ignored (nohup, a pipeline's SIGPIPE) stays so.
bool ignoredByParent(int signal) {
  struct sigaction current {};
  return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN &&
         !(current.sa_flags & SA_SIGINFO);
}

void handle(int signal, void (*handler)(int), int flags) {
  if (ignoredByParent(signal)) return;
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  SavedHandler saved{signal, {}};
  sigaction(signal, &action, &saved.action);
  savedHandlers.push_back(saved);
}

void closeWakePipe() {
  for (int* fd : {&wakePipe[0], &wakePipe[1], &suspendFd, &wakeSet}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

sigset_t onlySuspend() {
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, SIGTSTP);
  return only;
}

void onSuspendHeld(int) {}

// Ctrl+Z is kept waiting, blocked, rather than
// caught: the program leaves its screen and then unblocks it, and only then
// does it stop. Under a shell that started the program without exec, the
// shell stops at once and may be continued (fg) before the program has
// stopped; the system then discards the waiting SIGTSTP, so the program goes
// on instead of stopping for good after the shell's SIGCONT has passed.
// Blocked before any thread is made, so that no thread takes it. False when
// its descriptor cannot be had.
bool holdSuspend() {
  if (ignoredByParent(SIGTSTP)) return true;
  const sigset_t only = onlySuspend();
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &only, &before);
  suspendWasBlocked = sigismember(&before, SIGTSTP) == 1;
  suspendFd = signalfd(-1, &only, SFD_NONBLOCK | SFD_CLOEXEC);
  if (suspendFd < 0) {
    const int error = errno;
    if (!suspendWasBlocked) pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    errno = error;
    return false;
  }
  // A handler of our own in place, though never run while the signal is
  // blocked, so that ncurses installs none (it would stop the program from
  // inside its handler, and redraw on its own when continued).
  struct sigaction held {};
  held.sa_handler = onSuspendHeld;
  sigemptyset(&held.sa_mask);
  SavedHandler saved{SIGTSTP, {}};
  sigaction(SIGTSTP, &held, &saved.action);
  savedHandlers.push_back(saved);
  return true;
}

void releaseSuspend() {
  if (suspendFd < 0) return;
  // A Ctrl+Z that came while the program ended has nothing left to stop.
  const sigset_t only = onlySuspend();
  const struct timespec now {};
  while (sigtimedwait(&only, nullptr, &now) == SIGTSTP) {
  }
  if (!suspendWasBlocked) pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
}

// One descriptor for the program's poll that is readable whenever the pipe
// or the waiting Ctrl+Z is.
bool makeWakeSet() {
  wakeSet = epoll_create1(EPOLL_CLOEXEC);
  if (wakeSet < 0) return false;
  for (int fd : {wakePipe[0], suspendFd}) {
    if (fd < 0) continue;
    struct epoll_event event {};
    event.events = EPOLLIN;
    event.data.fd = fd;
    if (epoll_ctl(wakeSet, EPOLL_CTL_ADD, fd, &event) != 0) return false;
  }
  return true;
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
  continued = 0;
  if (!holdSuspend() || !makeWakeSet()) {
    const int error = errno;
    releaseSuspend();
    for (auto it = savedHandlers.rbegin(); it != savedHandlers.rend(); ++it)
      sigaction(it->signal, &it->action, nullptr);
    savedHandlers.clear();
    closeWakePipe();
    return Failure{std::string("cannot watch the signals: ") + std::strerror(error)};
  }
  quit_.emplace(wake, QuitSignals::Watchdog{true, restoreNow});
  handle(SIGWINCH, onResize, SA_RESTART);
  handle(SIGCONT, onContinue, SA_RESTART);
  for (int s : kFatalSignals) handle(s, onFatalSignal, SA_RESETHAND);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) handle(s, onFatalSignal, SA_RESETHAND);
  installed_ = true;
  return {};
}

TerminalSignals::~TerminalSignals() {
  if (!installed_) return;
  disarmCrashRestore();
  releaseSuspend();
  for (auto it = savedHandlers.rbegin(); it != savedHandlers.rend(); ++it)
    sigaction(it->signal, &it->action, nullptr);
  savedHandlers.clear();
  quit_.reset();
  closeWakePipe();
}

int TerminalSignals::wakeFd() const {
  return wakeSet;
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
  if (suspendFd < 0) return false;
  sigset_t pending;
  return sigpending(&pending) == 0 && sigismember(&pending, SIGTSTP) == 1;
}
bool TerminalSignals::takeContinue() {
  return take(continued);
}

void TerminalSignals::stopHere() {
  // The waiting SIGTSTP, if the shell has not continued the program
  // meanwhile, stops it here until the shell does.
  const sigset_t only = onlySuspend();
  struct sigaction stop {
  }, held{};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, &held);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  pthread_sigmask(SIG_BLOCK, &only, nullptr);
  sigaction(SIGTSTP, &held, nullptr);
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
