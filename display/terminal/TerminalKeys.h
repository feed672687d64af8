#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/Clock.h"
#include "display/KeyCodes.h"

namespace ornament {

// Turns the bytes a terminal sends for keys into PC key codes. Character keys
// come as themselves; Enter (CR, LF, or ESC O M from the keypad) as 13,
// Backspace (BS or DEL) as 8. The arrows, Home, End, Page Up/Down, Insert,
// Delete and F1-F10 come as escape sequences (ESC [ ..., ESC O ...), in the
// forms xterm, tmux, the Linux console and rxvt send, and become NUL plus the
// PC's scan code. A sequence may arrive split over several reads.
//
// Esc itself is the first byte of every sequence, so a lone ESC is only Esc
// once no '[' or 'O' has followed it for kEscapeWait; any other byte after it
// is a key of its own (Esc then Enter typed quickly are two keys, as Alt with
// a key is Esc and the key). A key with Shift, Ctrl or Alt is the key itself,
// as in the window. A sequence this decoder does not know (a key the PC
// lacked, a report the terminal volunteers) is dropped whole, never passed on
// as stray characters; so are characters outside ASCII, which have no
// one-byte PC code here.
class KeyDecoder {
 public:
  // Sequences arrive in one burst from a local terminal, and in one packet
  // over ssh, but a busy machine or link may split one: the rest is waited
  // for as long as full-screen programs commonly do, still too short for a
  // person to notice that Esc waited.
  static constexpr HostClock::duration kEscapeWait = std::chrono::milliseconds(100);
  // An unfinished sequence past ESC [ or ESC O is unambiguous, so it may wait
  // longer for its end before it is dropped.
  static constexpr HostClock::duration kSequenceWait = std::chrono::milliseconds(500);

  // Decodes bytes that arrived at `now`, appending finished keys to `keys`.
  void feed(std::string_view bytes, HostClock::time_point now, std::vector<KeyCode>& keys);
  // Settles what waits for more bytes once none has come by `now`: a lone ESC
  // becomes Esc, an unfinished sequence is dropped.
  void expire(HostClock::time_point now, std::vector<KeyCode>& keys);
  // When expire() has something to settle; empty when nothing waits.
  std::optional<HostClock::time_point> deadline() const;

 private:
  void take(char byte, std::vector<KeyCode>& keys);
  void takeFresh(unsigned char byte, std::vector<KeyCode>& keys);
  void finishSequence(std::vector<KeyCode>& keys);

  std::string sequence_;   // an unfinished escape sequence, from its ESC
  bool overlong_ = false;  // too long to be a key: dropped when it ends
  HostClock::time_point sequenceStart_{};
  HostClock::time_point now_{};  // when the bytes being decoded arrived
  int utf8Remaining_ = 0;        // continuation bytes still to skip
};

// What a finished escape sequence (from its ESC) means: a key code, or empty
// when the sequence is dropped.
KeyCode decodeEscapeSequence(std::string_view sequence);

}  // namespace ornament
