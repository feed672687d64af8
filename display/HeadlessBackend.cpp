/*
 * Replays scheduled keys on a virtual clock that moves only in waitUntil, and cuts the run short
 * by throwing PowerOff, which runHeadless turns into an empty result. Timed and poll-numbered keys
 * lie in two sorted lists, each read by an index that only moves forward.
 */
#include "display/HeadlessBackend.h"

#include <algorithm>

namespace ornament {

std::optional<int> runHeadless(const std::function<int()>& program) {
  try {
    return program();
  } catch (const PowerOff&) {
    return std::nullopt;
  }
}

HeadlessBackend::HeadlessBackend(std::vector<ScheduledKey> keys, std::optional<RunMoment> stop)
    : stop_(stop) {
  for (ScheduledKey& key : keys) {
    auto& list = key.when.kind == RunMoment::Kind::Time ? timedKeys_ : polledKeys_;
    list.push_back(std::move(key));
  }
  auto byMoment = [](const ScheduledKey& a, const ScheduledKey& b) {
    return a.when.value < b.when.value;
  };
  // Stable, so keys set for the same moment arrive in the order given.
  std::stable_sort(timedKeys_.begin(), timedKeys_.end(), byMoment);
  std::stable_sort(polledKeys_.begin(), polledKeys_.end(), byMoment);
}

void HeadlessBackend::collectKeys(KeyBuffer& keys) {
  ++polls_;
  // Tested before any key is handed over: a stop at poll 3 lets two polls finish.
  if (stop_ && stop_->kind == RunMoment::Kind::Poll && polls_ >= stop_->value) throw PowerOff{};
  // Keys that arrived by now come first: they were typed before this poll.
  while (nextTimed_ < timedKeys_.size() && timedKeys_[nextTimed_].when.value <= now_) {
    keys.push(timedKeys_[nextTimed_++].key);
  }
  while (nextPolled_ < polledKeys_.size() && polledKeys_[nextPolled_].when.value <= polls_) {
    keys.pushForNextPoll(polledKeys_[nextPolled_++].key);
  }
}

void HeadlessBackend::waitUntil(Ticks deadline, KeyBuffer&) {
  if (stop_ && stop_->kind == RunMoment::Kind::Time && deadline >= stop_->value) {
    now_ = stop_->value;
    throw PowerOff{};
  }
  // A deadline already past must not turn the clock back.
  now_ = std::max(now_, deadline);
}

}  // namespace ornament
