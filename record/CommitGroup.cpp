/*
 * Places a run's outputs as one transaction. add() collects them; commit() checks all before
 * completing any, and a failed completion makes the journal undo the earlier ones while the later
 * ones are abandoned. The destructor abandons whatever was never committed.
 */
#include "record/CommitGroup.h"

#include <algorithm>

#include "record/Placement.h"

namespace ornament {

CommitGroup::~CommitGroup() {
  for (Pending& pending : pending_) pending.abandon();
}

void CommitGroup::add(Pending pending) {
  pending_.push_back(std::move(pending));
}

Status CommitGroup::handOver(CommitGroup* group, Pending pending) {
  if (group) {
    group->add(std::move(pending));
    return {};
  }
  CommitGroup alone;
  alone.add(std::move(pending));
  return alone.commit();
}

Status CommitGroup::commit() {
  std::stable_partition(pending_.begin(), pending_.end(),
                        [](const Pending& pending) { return pending.writesInto; });
  // Taken out of the member, so that the destructor does not abandon them again.
  std::vector<Pending> pending = std::move(pending_);
  pending_.clear();
  const auto abandonFrom = [&](std::size_t first) {
    for (std::size_t rest = first; rest < pending.size(); ++rest) pending[rest].abandon();
  };
  for (const Pending& one : pending) {
    if (Status fits = one.check(); !fits) {
      abandonFrom(0);
      return fits;
    }
  }
  PlacementJournal journal;
  for (std::size_t i = 0; i < pending.size(); ++i) {
    if (Status placed = pending[i].complete(journal); !placed) {
      journal.undo();
      // Skips i, whose temporary complete() itself removes or leaves to the journal's undo.
      abandonFrom(i + 1);
      return placed;
    }
  }
  journal.keep();
  return {};
}

}  // namespace ornament
