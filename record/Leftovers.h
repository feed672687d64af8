#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>

namespace ornament {

// A run's temporaries say who made them, so that what a killed run left
// (SIGKILL, a crash, a power cut: no chance to clean up) trips no later run.
// A temporary's name carries the creator's process id after a mark
// ("fr" -> ".fr.tmp-4711-a8Xq2Z"), and the creator holds a lock on it for as
// long as it needs it; the system drops the lock with the process, however
// it ends. A later run into the same place removes every marked temporary
// of that name whose lock it can take, and leaves a live run's alone; where
// the file system has no locks, one whose creator's process is gone.

// The end of a marked temporary's name, for mkstemp and mkdtemp: the mark,
// this process's id and the six characters those fill in.
std::string markedSuffix();

// Whether `entry` (a name in a folder) is a marked temporary: "<name>.tmp-<pid>-XXXXXX".
bool isMarkedTemporary(const std::string& entry);

// An open descriptor on a temporary, locked as its creator's for as long as
// the holder lives.
class TemporaryLock {
 public:
  // Locks the file or folder open at `fd`, where the file system has locks,
  // taking the descriptor over; null when there is no descriptor.
  static std::shared_ptr<TemporaryLock> hold(int fd);
  ~TemporaryLock();
  TemporaryLock(const TemporaryLock&) = delete;
  TemporaryLock& operator=(const TemporaryLock&) = delete;
  int fd() const { return fd_; }

 private:
  explicit TemporaryLock(int fd) : fd_(fd) {}
  int fd_;
};

// Removes from `folder` the marked temporaries that `prefix` + `name` would
// have (its name perhaps cut short to fit), of every run that has ended; says
// which live run, if any, is making one now.
std::optional<pid_t> clearLeftovers(const std::string& folder, const std::string& prefix,
                                    const std::string& name);

// Whether `folder` holds nothing but marked temporaries (or nothing at all).
bool holdsOnlyTemporaries(const std::string& folder);

}  // namespace ornament
