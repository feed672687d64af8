#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/Result.h"

namespace ornament {

class PlacementJournal;

// The outputs of one run, put in place together or not at all. A file or
// directory made whole waits here instead of taking its target's place;
// commit() then puts every one in place, and a group abandoned (destroyed
// before commit) removes every temporary it holds, so that a run that fails
// at its last output leaves none of the others behind either.
//
// Before anything moves, every output's place is checked (a folder where a
// file is to go, a file that may not be written, another file system). What
// is written into an existing device or pipe is copied first, since a copy
// can fail (a full device, a reader gone) and cannot be taken back; the
// renames follow, each undoable: a failure puts back what the commit had put
// in place so far and abandons the rest.
class CommitGroup {
 public:
  struct Pending {
    bool writesInto = false;                            // copied into an existing special file
    std::function<Status()> check;                      // whether its place can take it
    std::function<Status(PlacementJournal&)> complete;  // puts it in place, undoably
    std::function<void()> abandon;                      // removes the temporary
  };

  CommitGroup() = default;
  ~CommitGroup();
  CommitGroup(const CommitGroup&) = delete;
  CommitGroup& operator=(const CommitGroup&) = delete;

  void add(Pending pending);
  // Hands the output to `group`, which is then to put it in place or remove
  // it; with no group, puts it in place now, as a group of one would.
  static Status handOver(CommitGroup* group, Pending pending);
  // Puts everything in place, or says what failed first.
  Status commit();
  std::size_t size() const { return pending_.size(); }

 private:
  std::vector<Pending> pending_;
};

}  // namespace ornament
