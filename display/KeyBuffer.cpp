#include "display/KeyBuffer.h"

#include <utility>

namespace ornament {

bool KeyBuffer::push(KeyCode key) {
  if (key.empty() || keys_.size() >= kCapacity) return false;
  keys_.push_back(std::move(key));
  return true;
}

KeyCode KeyBuffer::pop() {
  if (keys_.empty()) return {};
  KeyCode key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

}  // namespace ornament
