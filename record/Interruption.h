#pragma once

namespace ornament {

// Thrown where a recording notices that it was asked to stop: unwinding
// abandons every output, so each removes its temporary on the way out.
struct Interrupted {
  int signal;
};

// From here on SIGINT, SIGTERM, SIGHUP and SIGPIPE (a reader that went away)
// only note themselves: a handler cannot safely remove files, so the
// recorder checks at every step and unwinds. Blocking calls are not
// restarted, so a wait on a named pipe ends.
void catchInterruptions();

// The signal that arrived, or 0.
int interruption();

// Throws Interrupted when a signal arrived.
void throwIfInterrupted();

// Ends the process as that signal would have, after the cleanup is done.
[[noreturn]] void dieOf(int signal);

}  // namespace ornament
