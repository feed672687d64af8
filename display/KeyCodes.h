#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace ornament {

// A key as a PC's keyboard services report it: empty when no key waits, one
// character for a character key, or NUL followed by the scan code for keys
// that have no character (arrows, function keys, ...).
//
// Kept a string on purpose: the program reads a key as the string its
// keyboard services return (empty for no key, the speed poll's test of the
// second character, Enter as the one character 13), and traces print it
// byte for byte. Every key the program meets comes from characterKey,
// extendedKey or a backend's key table built on them, never from free text.
using KeyCode = std::string;

inline KeyCode characterKey(char c) {
  return KeyCode(1, c);
}
inline KeyCode extendedKey(std::uint8_t scanCode) {
  return KeyCode{'\0', static_cast<char>(scanCode)};
}

namespace keys {
inline const KeyCode kEnter = characterKey('\r');
inline const KeyCode kEscape = characterKey('\x1b');
inline const KeyCode kBackspace = characterKey('\b');
inline const KeyCode kTab = characterKey('\t');
inline const KeyCode kUp = extendedKey(0x48);     // "H"
inline const KeyCode kDown = extendedKey(0x50);   // "P"
inline const KeyCode kLeft = extendedKey(0x4B);   // "K"
inline const KeyCode kRight = extendedKey(0x4D);  // "M"
inline const KeyCode kHome = extendedKey(0x47);
inline const KeyCode kEnd = extendedKey(0x4F);
inline const KeyCode kPageUp = extendedKey(0x49);
inline const KeyCode kPageDown = extendedKey(0x51);
inline const KeyCode kInsert = extendedKey(0x52);
inline const KeyCode kDelete = extendedKey(0x53);
// F1..F10 have the consecutive scan codes 0x3B..0x44.
inline KeyCode functionKey(int n) {
  return extendedKey(static_cast<std::uint8_t>(0x3A + n));
}
}  // namespace keys

// A few key codes named together, such as the keys one poll acts on.
class KeySet {
 public:
  KeySet() = default;
  KeySet(std::initializer_list<KeyCode> keys) : keys_(keys) {}
  bool contains(const KeyCode& key) const {
    return std::find(keys_.begin(), keys_.end(), key) != keys_.end();
  }

 private:
  std::vector<KeyCode> keys_;
};

}  // namespace ornament
