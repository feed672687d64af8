#pragma once

#include <cstddef>
#include <deque>

#include "display/KeyCodes.h"

namespace ornament {

// The type-ahead buffer: keys wait here, oldest first, until the program polls.
// Like a PC's BIOS buffer it holds 15 keys and drops any key that arrives when
// it is full, so a flood of keys (a held key repeating) never grows memory and
// stops acting as soon as it stops arriving.
class KeyBuffer {
 public:
  static constexpr std::size_t kCapacity = 15;

  // Returns false when the key was dropped because the buffer was full.
  bool push(KeyCode key);
  // The oldest key, or the empty code when none waits.
  KeyCode pop();
  std::size_t size() const { return keys_.size(); }
  bool empty() const { return keys_.empty(); }

 private:
  std::deque<KeyCode> keys_;
};

}  // namespace ornament
