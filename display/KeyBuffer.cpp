/*
 * Keeps typed and poll-addressed keys in one queue, told apart by a flag, so they share the
 * capacity and their order.
 */
#include "display/KeyBuffer.h"

#include <utility>

namespace ornament {

bool KeyBuffer::push(KeyCode key) {
  return add(std::move(key), false);
}

bool KeyBuffer::pushForNextPoll(KeyCode key) {
  return add(std::move(key), true);
}

bool KeyBuffer::add(KeyCode key, bool forNextPoll) {
  if (key.empty() || keys_.size() >= kCapacity) return false;
  keys_.push_back({std::move(key), forNextPoll});
  return true;
}

KeyCode KeyBuffer::take(const KeySet& forAnotherPoll) {
  if (keys_.empty()) return {};
  Waiting& oldest = keys_.front();
  // Only the oldest key is looked at, so one left for another poll also holds back those behind
  // it.
  if (!oldest.forNextPoll && forAnotherPoll.contains(oldest.code)) return {};
  KeyCode key = std::move(oldest.code);
  keys_.pop_front();
  return key;
}

}  // namespace ornament
