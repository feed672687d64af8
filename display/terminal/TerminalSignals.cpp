#include "display/terminal/TerminalSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <vector>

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

void restoreTerminalNow() {
  if (!crashRestoreArmed) return;
  crashRestoreArmed = 0;
  // A terminal stopped by Ctrl+S would hold the write forever.
  unblockTerminalOutput();
  for (std::size_t sent = 0; sent < restoreLength;) {
    const ssize_t n = write(STDOUT_FILENO, restoreBytes + sent, restoreLength - sent);
    if (n <= 0 && errno != EINTR) break;
    if (n > 0) sent += static_cast<std::size_t>(n);
  }
  tcsetattr(STDOUT_FILENO, TCSANOW, &savedShellModes);
}

void onCrash(int signal) {
  const int saved = errno;
  restoreTerminalNow();
  errno = saved;
  // The handler was reset on entry: the signal, raised again, does what it
  // would have done (a core dump), once this handler returns.
  raise(signal);
}

// SIGQUIT (Ctrl+\) is no crash here but a quit signal, one of QuitSignals.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP};

struct SavedHandler {
  int signal;
  struct sigaction action;
};
std::vector<SavedHandler> savedHandlers;

void handle(int signal, void (*handler)(int), int flags) {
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

bool TerminalSignals::install() {
  if (pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    wakePipe[0] = wakePipe[1] = -1;
    return false;
  }
  resized = 0;
  suspendAsked = 0;
  continued = 0;
  quit_.emplace(wake);
  handle(SIGWINCH, onResize, SA_RESTART);
  handle(SIGTSTP, onSuspend, SA_RESTART);
  handle(SIGCONT, onContinue, SA_RESTART);
  for (int s : kCrashSignals) handle(s, onCrash, SA_RESETHAND);
  installed_ = true;
  return true;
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

}  // namespace ornament
