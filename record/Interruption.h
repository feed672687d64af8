#pragma once

namespace ornament {

// Thrown where a recording notices that it was asked to stop: unwinding
// abandons every output, so each removes its temporary on the way out.
struct Interrupted {
  int signal;
};

// From here on every signal that would end the process and that a handler
// may catch (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE from a reader that
// went away, SIGXCPU from a CPU limit, the alarms, the user's and the
// real-time signals) only notes itself: a handler cannot safely remove
// files, so the recorder checks at every step and unwinds. Blocking calls
// are not restarted, so a wait on a named pipe ends. One the parent set to be
// ignored stays ignored (nohup, a shell's background job). SIGXFSZ is ignored, so
// that a write past a file size limit fails as a full disk does ("File too
// large") instead of killing the process with its temporaries in place.
void catchInterruptions();

// The signal that arrived, or 0.
int interruption();

// Throws Interrupted when a signal arrived.
void throwIfInterrupted();

// Ends the process as that signal would have, after the cleanup is done
// (without a core dump: SIGQUIT here is a request to stop, not a crash).
[[noreturn]] void dieOf(int signal);

}  // namespace ornament
