#pragma once

#include <string_view>

#include "display/KeyCodes.h"

namespace ornament {

// What a key pressed in the page means.
enum class WebKeyMeaning {
  Nothing,           // no key a PC would report: left to the browser
  Key,               // a PC key: deliver `code` to the program
  ToggleFullScreen,  // the page's own key (Alt+Enter): never the program's
};

// The modifier keys held with a key, as a keydown event reports them.
struct WebModifiers {
  bool shift = false, ctrl = false, alt = false, meta = false;
};

struct WebKey {
  WebKeyMeaning meaning = WebKeyMeaning::Nothing;
  KeyCode code;
  // Whether the browser must not act on the key as well: the arrows, Space,
  // Enter and the other keys of the program would scroll the page, move the
  // focus or go back. F1..F10 stay the browser's too (help, reload, ...).
  bool keepFromBrowser = false;
  friend bool operator==(const WebKey&, const WebKey&) = default;
};

// Translates a keydown event's `key` value (the key as the keyboard layout
// and Num Lock make it: "Enter", "ArrowLeft", "a", " ") into what a PC's
// keyboard services would report. F11 is left to the browser, whose own
// full screen it is.
WebKey translateWebKey(std::string_view key, WebModifiers modifiers);

}  // namespace ornament
