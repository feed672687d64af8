#include "display/terminal/TerminalKeys.h"

#include <limits>

#include "base/WholeNumber.h"

namespace ornament {

namespace {

constexpr char kEsc = '\x1b';
// Longer than any key's sequence; anything longer is not a key.
constexpr std::size_t kMaxSequence = 32;

bool isParameter(unsigned char b) {
  return b >= 0x20 && b <= 0x3F;
}
bool isFinal(unsigned char b) {
  return b >= 0x40 && b <= 0x7E;
}

bool sequenceComplete(std::string_view s) {
  if (s.size() < 3) return false;
  // The Linux console sends F1-F5 as ESC [ [ A .. ESC [ [ E.
  if (s[1] == '[' && s[2] == '[') return s.size() >= 4;
  return isFinal(static_cast<unsigned char>(s.back()));
}

// The number a parameter field starts with (a field may carry ':' sub-fields),
// or `absent` when the field is empty.
int fieldNumber(std::string_view field, int absent) {
  if (field.empty()) return absent;
  const std::string_view digits = field.substr(0, field.find_first_not_of("0123456789"));
  return parseWholeNumber(digits, 0, std::numeric_limits<int>::max()).value_or(-1);
}

// The keys both ESC [ and ESC O introduce, by final letter.
KeyCode cursorKey(char final) {
  switch (final) {
    case 'A':
      return keys::kUp;
    case 'B':
      return keys::kDown;
    case 'C':
      return keys::kRight;
    case 'D':
      return keys::kLeft;
    case 'H':
      return keys::kHome;
    case 'F':
      return keys::kEnd;
    case 'P':
      return keys::functionKey(1);
    case 'Q':
      return keys::functionKey(2);
    case 'R':
      return keys::functionKey(3);
    case 'S':
      return keys::functionKey(4);
    default:
      return {};
  }
}

// ESC [ n ~, the VT220's editing and function keys.
KeyCode vtKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return keys::kHome;  // 7 and 8: rxvt
    case 2:
      return keys::kInsert;
    case 3:
      return keys::kDelete;
    case 4:
    case 8:
      return keys::kEnd;
    case 5:
      return keys::kPageUp;
    case 6:
      return keys::kPageDown;
    default:
      break;
  }
  // F1-F5 are 11-15 and F6-F10 are 17-21: the VT220 skipped 16.
  if (n >= 11 && n <= 15) return keys::functionKey(n - 10);
  if (n >= 17 && n <= 21) return keys::functionKey(n - 11);
  return {};
}

// ESC O with a keypad key, in the keypad's application mode.
KeyCode keypadKey(char final) {
  if (final == 'M') return keys::kEnter;
  if (final == 'X') return characterKey('=');
  if (final >= 'j' && final <= 'y') return characterKey("*+,-./0123456789"[final - 'j']);
  return cursorKey(final);
}

}  // namespace

KeyCode decodeEscapeSequence(std::string_view s) {
  if (s.size() < 3 || s[0] != kEsc) return {};
  const char final = s.back();
  std::string_view params = s.substr(2, s.size() - 3);
  if (s[1] == '[' && params == "[") {
    return final >= 'A' && final <= 'E' ? keys::functionKey(final - 'A' + 1) : KeyCode{};
  }
  // Only plain digits and separators: '<', '?', '>' and '=' mark mouse and
  // other reports, intermediate bytes other functions.
  for (char c : params)
    if (!((c >= '0' && c <= '9') || c == ';' || c == ':')) return {};
  // A modifier field after ';' (ESC [ 1 ; 5 D for Ctrl+Left) or alone after
  // ESC O (ESC O 2 P for Shift+F1) changes nothing: the key is the key, as
  // the window gives it.
  const std::size_t semicolon = params.find(';');
  const int first = fieldNumber(params.substr(0, semicolon), 1);
  if (first < 0) return {};
  if (s[1] == 'O') return params.empty() ? keypadKey(final) : cursorKey(final);
  if (s[1] != '[') return {};
  if (final == '~') return params.empty() ? KeyCode{} : vtKey(first);
  return cursorKey(final);
}

void KeyDecoder::feed(std::string_view bytes, HostClock::time_point now,
                      std::vector<KeyCode>& keys) {
  expire(now, keys);
  now_ = now;
  for (char byte : bytes) take(byte, keys);
}

void KeyDecoder::expire(HostClock::time_point now, std::vector<KeyCode>& keys) {
  if (auto due = deadline(); due && now >= *due) {
    if (sequence_.size() == 1) keys.push_back(keys::kEscape);
    sequence_.clear();
    overlong_ = false;
  }
}

std::optional<HostClock::time_point> KeyDecoder::deadline() const {
  if (sequence_.empty()) return std::nullopt;
  return sequenceStart_ + (sequence_.size() == 1 ? kEscapeWait : kSequenceWait);
}

void KeyDecoder::take(char byte, std::vector<KeyCode>& keys) {
  const auto b = static_cast<unsigned char>(byte);
  if (utf8Remaining_ > 0) {
    if ((b & 0xC0) == 0x80) {
      --utf8Remaining_;
      return;
    }
    utf8Remaining_ = 0;  // a broken character: this byte starts afresh
  }
  if (sequence_.size() == 1) {
    if (b == '[' || b == 'O') {
      sequence_ += byte;
      return;
    }
    // Esc, then a key of its own (perhaps another Esc or a sequence).
    sequence_.clear();
    keys.push_back(keys::kEscape);
  } else if (!sequence_.empty()) {
    if (isParameter(b) || isFinal(b)) {
      if (sequence_.size() < kMaxSequence) {
        sequence_ += byte;
      } else {
        overlong_ = true;
        sequence_.back() = byte;  // keep the last byte to see the end
      }
      if (sequenceComplete(sequence_)) finishSequence(keys);
      return;
    }
    // A control byte cuts the sequence short; it counts on its own.
    sequence_.clear();
    overlong_ = false;
  }
  takeFresh(b, keys);
}

void KeyDecoder::takeFresh(unsigned char b, std::vector<KeyCode>& keys) {
  if (b == kEsc) {
    sequence_.assign(1, kEsc);
    sequenceStart_ = now_;
  } else if (b >= 0x80) {
    // The lead byte of a UTF-8 character tells how many bytes follow it.
    utf8Remaining_ = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
  } else if (b == '\r' || b == '\n') {
    keys.push_back(keys::kEnter);
  } else if (b == '\b' || b == 0x7F) {
    keys.push_back(keys::kBackspace);
  } else if (b != 0) {
    keys.push_back(characterKey(static_cast<char>(b)));
  }
}

void KeyDecoder::finishSequence(std::vector<KeyCode>& keys) {
  KeyCode key = overlong_ ? KeyCode{} : decodeEscapeSequence(sequence_);
  if (!key.empty()) keys.push_back(std::move(key));
  sequence_.clear();
  overlong_ = false;
}

}  // namespace ornament
