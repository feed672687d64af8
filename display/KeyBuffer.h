#pragma once

#include <cstddef>
#include <deque>

#include "display/KeyCodes.h"

namespace ornament {

// The type-ahead buffer: keys wait here, oldest first, until the program polls.
// Like a PC's BIOS buffer it holds 15 keys, all waiting keys together, and
// drops any key that arrives when it is full, so a flood of keys (a held key
// repeating) never grows memory and stops acting as soon as it stops arriving.
//
// A key typed in real time (push) goes to the first poll that acts on it.
// Playback polls twice a cycle, first for the speed and Esc, then for Enter,
// and a page's real time passes after both; so a typed key always meets the
// speed poll first, and if that poll took Enter (and ignored it), one press
// of Enter would never end playback. Instead a poll names the keys it leaves
// for another poll (`forAnotherPoll` of take); when the oldest key is one of
// them, it stays where it is and that poll reads no key. Keys still go in
// the order typed and one to a poll, so each arrow of a quick burst counts,
// one a cycle, and a key no poll acts on goes to whichever poll comes next.
//
// A key addressed to a poll (pushForNextPoll: the recorder's `#N:KEY`) is
// read by the next poll whatever that poll acts on, as the program's own rule
// has it: keys waiting together are taken by the two polls alternately.
class KeyBuffer {
 public:
  static constexpr std::size_t kCapacity = 15;

  // Each returns false when the key was dropped because the buffer was full.
  bool push(KeyCode key);
  bool pushForNextPoll(KeyCode key);
  // The oldest key, or the empty code when none waits or when the oldest is
  // a typed key in `forAnotherPoll`.
  KeyCode take(const KeySet& forAnotherPoll = {});
  std::size_t size() const { return keys_.size(); }
  bool empty() const { return keys_.empty(); }

 private:
  struct Waiting {
    KeyCode code;
    bool forNextPoll;
  };
  bool add(KeyCode key, bool forNextPoll);

  std::deque<Waiting> keys_;
};

}  // namespace ornament
