#include "record/CommitGroup.h"

#include <algorithm>

namespace ornament {

CommitGroup::~CommitGroup() {
  for (Pending& pending : pending_) pending.abandon();
}

void CommitGroup::add(Pending pending) {
  pending_.push_back(std::move(pending));
}

Status CommitGroup::commit() {
  std::stable_partition(pending_.begin(), pending_.end(),
                        [](const Pending& pending) { return pending.writesInto; });
  std::vector<Pending> pending = std::move(pending_);
  pending_.clear();
  for (std::size_t i = 0; i < pending.size(); ++i) {
    if (Status placed = pending[i].complete(); !placed) {
      for (std::size_t rest = i + 1; rest < pending.size(); ++rest) pending[rest].abandon();
      return placed;
    }
  }
  return {};
}

}  // namespace ornament
