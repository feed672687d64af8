#include "record/Interruption.h"

#include <signal.h>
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

}  // namespace

void catchInterruptions() {
  struct sigaction action {};
  action.sa_handler = note;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked open or write returns EINTR
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaction(signal, &action, nullptr);
}

int interruption() {
  return arrived;
}

void throwIfInterrupted() {
  if (arrived) throw Interrupted{arrived};
}

void dieOf(int signal) {
  std::signal(signal, SIG_DFL);
  raise(signal);
  std::_Exit(128 + signal);
}

}  // namespace ornament
