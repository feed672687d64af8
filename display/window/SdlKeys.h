#pragma once

#include <SDL_keycode.h>

#include <string_view>
#include <vector>

#include "display/KeyCodes.h"

namespace ornament {

// What a key pressed in the window means.
enum class KeyMeaning {
  Nothing,           // not a key the PC would report, or one that arrives as text
  Key,               // a PC key: deliver `code` to the program
  ToggleFullScreen,  // the window's own key (Alt+Enter, F11): never the program's
  Pause,             // Pause (or Ctrl+Num Lock): freeze until another key
};

struct TranslatedKey {
  KeyMeaning meaning = KeyMeaning::Nothing;
  KeyCode code;
  friend bool operator==(const TranslatedKey&, const TranslatedKey&) = default;
};

// Translates a key press (SDL_KEYDOWN) into what a PC's keyboard services
// would report. Keys that type a character give Nothing here: they arrive as
// text (translateText), so the keyboard layout is honoured and no key is
// delivered twice.
TranslatedKey translateKeyDown(SDL_Keycode key, Uint16 modifiers);

// Whether a key pressed while the machine is frozen by Pause ends the pause
// (and is then swallowed). Pause itself and the shift and lock keys do not,
// as on the PC.
bool endsPause(SDL_Keycode key);

// Translates typed text (SDL_TEXTINPUT, UTF-8) into character keys, one per
// printable ASCII character. Other characters have no agreed code on the PC's
// code page and are dropped.
std::vector<KeyCode> translateText(std::string_view utf8);

}  // namespace ornament
