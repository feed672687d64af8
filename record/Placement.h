#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/Result.h"

namespace ornament {

// Where a file named by the user really goes: symbolic links followed to
// their end, even to a file that is not there yet, as a shell's `>` does.
std::string followLinks(const std::string& path);

// Whether a finished file in `from` can be renamed onto `to`: not where a
// folder stands, nor onto another file system, nor where the user may not
// write the folder or the file itself (a read-only file is refused, as cp
// refuses it; root may replace it). Says why not, naming `shown`.
Status checkReplaceable(const std::string& from, const std::string& to, const std::string& shown);

// The moves of one commit, each undoable until the journal is kept, so that
// a commit that fails half-way puts back what it had put in place.
class PlacementJournal {
 public:
  PlacementJournal() = default;
  ~PlacementJournal();  // undoes what was not kept
  PlacementJournal(const PlacementJournal&) = delete;
  PlacementJournal& operator=(const PlacementJournal&) = delete;

  // Renames `from` onto `to`; what `to` held is kept aside (swapped into
  // `from`) until keep() removes it or undo() puts it back.
  Status replace(const std::string& from, const std::string& to);
  // What undo() is also to do, and what keep() is to do, in the order given
  // (undo in reverse).
  void onUndo(std::function<void()> step);
  void onKeep(std::function<void()> step);

  // Puts back everything replaced, newest first.
  void undo();
  // Makes the moves final.
  void keep();

 private:
  std::vector<std::function<void()>> undo_, keep_;
};

}  // namespace ornament
