#pragma once

#include <functional>
#include <string>
#include <vector>

#include "record/Result.h"

namespace ornament {

// The outputs of one run, put in place together or not at all. A file or
// directory made whole waits here instead of taking its target's place;
// commit() then puts every one in place, and a group abandoned (destroyed
// before commit) removes every temporary it holds, so that a run that fails
// at its last output leaves none of the others behind either.
//
// What is written into an existing device or pipe is copied first, since a
// copy can fail (a full device, a reader gone); the renames, which do not run
// out of room, follow. A failure stops the commit there and abandons the rest.
class CommitGroup {
 public:
  struct Pending {
    bool writesInto = false;           // copied into an existing special file
    std::function<Status()> complete;  // puts it in place
    std::function<void()> abandon;     // removes the temporary
  };

  CommitGroup() = default;
  ~CommitGroup();
  CommitGroup(const CommitGroup&) = delete;
  CommitGroup& operator=(const CommitGroup&) = delete;

  void add(Pending pending);
  // Puts everything in place, or says what failed first.
  Status commit();
  std::size_t size() const { return pending_.size(); }

 private:
  std::vector<Pending> pending_;
};

}  // namespace ornament
