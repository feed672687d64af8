#include "display/web/WebKeys.h"

#include <array>
#include <utility>

namespace ornament {

namespace {

WebKey programKey(KeyCode code) {
  return {WebKeyMeaning::Key, std::move(code), true};
}

// The keys without a character, by their keydown names. The keypad's keys
// arrive under these names too while Num Lock is off.
const KeyCode* namedKey(std::string_view key) {
  static const std::array<std::pair<std::string_view, const KeyCode*>, 12> kNamed = {{
      {"Escape", &keys::kEscape},
      {"Backspace", &keys::kBackspace},
      {"ArrowUp", &keys::kUp},
      {"ArrowDown", &keys::kDown},
      {"ArrowLeft", &keys::kLeft},
      {"ArrowRight", &keys::kRight},
      {"Home", &keys::kHome},
      {"End", &keys::kEnd},
      {"PageUp", &keys::kPageUp},
      {"PageDown", &keys::kPageDown},
      {"Insert", &keys::kInsert},
      {"Delete", &keys::kDelete},
  }};
  for (const auto& [name, code] : kNamed)
    if (name == key) return code;
  return nullptr;
}

// "F1".."F10" as 1..10, else 0.
int functionKeyNumber(std::string_view key) {
  if (key.size() < 2 || key.size() > 3 || key[0] != 'F') return 0;
  int n = 0;
  for (char c : key.substr(1)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return key[1] != '0' && n >= 1 && n <= 10 ? n : 0;
}

}  // namespace

WebKey translateWebKey(std::string_view key, WebModifiers modifiers) {
  if (key == "Enter") {
    if (modifiers.alt) return {WebKeyMeaning::ToggleFullScreen, {}, true};
    return programKey(keys::kEnter);
  }
  // The program has no use for Tab or Shift+Tab: they are the browser's, to
  // move the focus from the picture to the controls and back during a run.
  if (key == "Tab") return {};
  if (const KeyCode* code = namedKey(key)) return programKey(*code);
  if (int n = functionKeyNumber(key)) return {WebKeyMeaning::Key, keys::functionKey(n), false};
  // A character: printable ASCII only, as typed. With Ctrl or the system key
  // it is a command of the browser's (Ctrl+R, Cmd+W); Ctrl+Alt is AltGr.
  const bool command = modifiers.meta || (modifiers.ctrl && !modifiers.alt);
  if (key.size() == 1 && key[0] >= ' ' && key[0] <= '~' && !command)
    return programKey(characterKey(key[0]));
  return {};
}

}  // namespace ornament
