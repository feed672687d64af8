#include "record/Interruption.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <initializer_list>

namespace ornament {

namespace {

volatile std::sig_atomic_t arrived = 0;

void note(int signal) {
  arrived = signal;
}

// Whether the signal ends a process by default and may be caught. The
// crashes (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS) are
// left to end it at once: after one, nothing more can be trusted to run.
bool endsTheRun(int signal) {
  for (int one : {
           SIGINT,
           SIGTERM,
           SIGHUP,
           SIGQUIT,
           SIGPIPE,
           SIGALRM,
           SIGVTALRM,
           SIGPROF,
           SIGUSR1,
           SIGUSR2,
           SIGXCPU,
           SIGIO,
#ifdef SIGPWR
           SIGPWR,
#endif
#ifdef SIGSTKFLT
           SIGSTKFLT,
#endif
       })
    if (signal == one) return true;
#if defined(SIGRTMIN) && !defined(__EMSCRIPTEN__)
  if (signal >= SIGRTMIN && signal <= SIGRTMAX) return true;
#endif
  return false;
}

}  // namespace

void catchInterruptions() {
  struct sigaction action {};
  action.sa_handler = note;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked open or write returns EINTR
  for (int signal = 1; signal < NSIG; ++signal) {
    if (!endsTheRun(signal)) continue;
    // One the parent set to be ignored stays ignored: a shell's background
    // job is not to end on the Ctrl+C meant for the shell.
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN &&
        !(current.sa_flags & SA_SIGINFO))
      continue;
    sigaction(signal, &action, nullptr);
  }
  std::signal(SIGXFSZ, SIG_IGN);
}

int interruption() {
  return arrived;
}

void throwIfInterrupted() {
  if (arrived) throw Interrupted{arrived};
}

void dieOf(int signal) {
  const struct rlimit noCore {};
  setrlimit(RLIMIT_CORE, &noCore);
  std::signal(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  std::_Exit(128 + signal);
}

}  // namespace ornament
