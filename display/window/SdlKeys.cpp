#include "display/window/SdlKeys.h"

namespace ornament {

namespace {

TranslatedKey key(KeyCode code) {
  return {KeyMeaning::Key, std::move(code)};
}

// The keypad's second meaning, while Num Lock is off: the PC reports the same
// codes as for the grey navigation keys.
TranslatedKey keypadNavigation(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_KP_8:
      return key(keys::kUp);
    case SDLK_KP_2:
      return key(keys::kDown);
    case SDLK_KP_4:
      return key(keys::kLeft);
    case SDLK_KP_6:
      return key(keys::kRight);
    case SDLK_KP_7:
      return key(keys::kHome);
    case SDLK_KP_1:
      return key(keys::kEnd);
    case SDLK_KP_9:
      return key(keys::kPageUp);
    case SDLK_KP_3:
      return key(keys::kPageDown);
    case SDLK_KP_0:
      return key(keys::kInsert);
    case SDLK_KP_PERIOD:
      return key(keys::kDelete);
    default:
      return {};
  }
}

}  // namespace

TranslatedKey translateKeyDown(SDL_Keycode sym, Uint16 modifiers) {
  const bool alt = modifiers & KMOD_ALT;
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER:
      if (alt) return {KeyMeaning::ToggleFullScreen, {}};
      return key(keys::kEnter);
    case SDLK_F11:
      return {KeyMeaning::ToggleFullScreen, {}};
    case SDLK_ESCAPE:
      return key(keys::kEscape);
    case SDLK_BACKSPACE:
      return key(keys::kBackspace);
    // Shift+Tab is the PC's "back tab", NUL plus the Tab key's scan code.
    case SDLK_TAB:
      return key(modifiers & KMOD_SHIFT ? extendedKey(0x0F) : keys::kTab);
    case SDLK_UP:
      return key(keys::kUp);
    case SDLK_DOWN:
      return key(keys::kDown);
    case SDLK_LEFT:
      return key(keys::kLeft);
    case SDLK_RIGHT:
      return key(keys::kRight);
    case SDLK_HOME:
      return key(keys::kHome);
    case SDLK_END:
      return key(keys::kEnd);
    case SDLK_PAGEUP:
      return key(keys::kPageUp);
    case SDLK_PAGEDOWN:
      return key(keys::kPageDown);
    case SDLK_INSERT:
      return key(keys::kInsert);
    case SDLK_DELETE:
      return key(keys::kDelete);
    // Ctrl+Break only ever interrupted DOS itself; the keyboard services drop it.
    case SDLK_PAUSE:
      if (modifiers & KMOD_CTRL) return {};
      return {KeyMeaning::Pause, {}};
    case SDLK_NUMLOCKCLEAR:
      if (modifiers & KMOD_CTRL) return {KeyMeaning::Pause, {}};
      return {};
    case SDLK_CANCEL:
      return {};
    default:
      break;
  }
  if (sym >= SDLK_F1 && sym <= SDLK_F10) return key(keys::functionKey(int(sym - SDLK_F1) + 1));
  if (!(modifiers & KMOD_NUM)) return keypadNavigation(sym);
  return {};
}

bool endsPause(SDL_Keycode key) {
  switch (key) {
    case SDLK_PAUSE:
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_MODE:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK:
    case SDLK_UNKNOWN:
      return false;
    default:
      return true;
  }
}

std::vector<KeyCode> translateText(std::string_view utf8) {
  std::vector<KeyCode> codes;
  for (char c : utf8) {
    // Bytes of a multi-byte character are all >= 0x80 and so never ASCII.
    if (c >= ' ' && c <= '~') codes.push_back(characterKey(c));
  }
  return codes;
}

}  // namespace ornament
