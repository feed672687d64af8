/*
 * Checks the two ways a key press can reach the program, and the keys that end a pause.
 * translateKeyDown handles keys with no text of their own and the window's own keys, while
 * translateText handles printable characters. A character must come out of exactly one of the two,
 * so the key table expects nothing for letters and space, and the text table expects nothing for
 * control characters. endsPause looks at the key code alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "display/window/SdlKeys.h"

namespace ornament {
namespace {

struct KeyCase {
  const char* what;
  SDL_Keycode key;
  // A mask of SDL's KMOD bits, in which Num Lock being on is a bit like a held Shift. It is
  // therefore often set without meaning anything for the key, and a comparison of the whole mask
  // with one value would miss Alt+keypad Enter while Num Lock is on.
  Uint16 modifiers;
  KeyMeaning meaning;
  std::string code;  // the bytes the program polls
};

void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.what;
}

// Builds the string byte by byte because many codes start with a zero byte. Made from a plain
// literal, such a string would end before its first character; bytes({0, 'K'}) has a size of 2.
std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

const KeyMeaning kKey = KeyMeaning::Key;
const KeyMeaning kNothing = KeyMeaning::Nothing;
const KeyMeaning kFullScreen = KeyMeaning::ToggleFullScreen;
const KeyMeaning kPause = KeyMeaning::Pause;

class KeyDownTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyDownTable, GivesThePcCodeOrNothing) {
  const KeyCase& c = GetParam();
  const TranslatedKey t = translateKeyDown(c.key, c.modifiers);
  // Meaning and code are compared separately, so a key that is for the window, or for no one, must
  // also leave the code empty.
  EXPECT_EQ(t.meaning, c.meaning);
  EXPECT_EQ(t.code, c.code);
}

// Codes are those of the PC keyboard: one byte for keys with an ASCII code, or a zero byte
// followed by the key's scan code. The letters stand for scan codes too, so 'K' is 0x4B, between
// Home at 0x47 and End at 0x4F. The function keys count up from F1 at 0x3B: F5 is 0x3B + 4 = 0x3F
// and F10 is 0x3B + 9 = 0x44. Shift changes the code of Tab but not that of Enter or the left
// arrow.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyDownTable,
    ::testing::Values(KeyCase{"Enter", SDLK_RETURN, KMOD_NONE, kKey, bytes({13})},
                      KeyCase{"keypad Enter", SDLK_KP_ENTER, KMOD_NONE, kKey, bytes({13})},
                      KeyCase{"Return2", SDLK_RETURN2, KMOD_NONE, kKey, bytes({13})},
                      KeyCase{"Shift+Enter", SDLK_RETURN, KMOD_LSHIFT, kKey, bytes({13})},
                      KeyCase{"Ctrl+Enter", SDLK_RETURN, KMOD_RCTRL, kKey, bytes({13})},
                      KeyCase{"Enter with Num Lock", SDLK_KP_ENTER, KMOD_NUM, kKey, bytes({13})},
                      // The window's own keys never reach the program.
                      KeyCase{"left Alt+Enter", SDLK_RETURN, KMOD_LALT, kFullScreen, ""},
                      KeyCase{"right Alt+Enter", SDLK_RETURN, KMOD_RALT, kFullScreen, ""},
                      KeyCase{"Alt+keypad Enter", SDLK_KP_ENTER, KMOD_LALT | KMOD_NUM, kFullScreen,
                              ""},
                      KeyCase{"F11", SDLK_F11, KMOD_NONE, kFullScreen, ""},
                      KeyCase{"Shift+F11", SDLK_F11, KMOD_LSHIFT, kFullScreen, ""},
                      KeyCase{"Esc", SDLK_ESCAPE, KMOD_NONE, kKey, bytes({27})},
                      KeyCase{"left", SDLK_LEFT, KMOD_NONE, kKey, bytes({0, 'K'})},
                      KeyCase{"right", SDLK_RIGHT, KMOD_NONE, kKey, bytes({0, 'M'})},
                      KeyCase{"up", SDLK_UP, KMOD_NONE, kKey, bytes({0, 'H'})},
                      KeyCase{"down", SDLK_DOWN, KMOD_NONE, kKey, bytes({0, 'P'})},
                      KeyCase{"Shift+left", SDLK_LEFT, KMOD_LSHIFT, kKey, bytes({0, 'K'})},
                      KeyCase{"Home", SDLK_HOME, KMOD_NONE, kKey, bytes({0, 0x47})},
                      KeyCase{"End", SDLK_END, KMOD_NONE, kKey, bytes({0, 0x4F})},
                      KeyCase{"Page Up", SDLK_PAGEUP, KMOD_NONE, kKey, bytes({0, 0x49})},
                      KeyCase{"Page Down", SDLK_PAGEDOWN, KMOD_NONE, kKey, bytes({0, 0x51})},
                      KeyCase{"Insert", SDLK_INSERT, KMOD_NONE, kKey, bytes({0, 0x52})},
                      KeyCase{"Delete", SDLK_DELETE, KMOD_NONE, kKey, bytes({0, 0x53})},
                      KeyCase{"F1", SDLK_F1, KMOD_NONE, kKey, bytes({0, 0x3B})},
                      KeyCase{"F5", SDLK_F5, KMOD_NONE, kKey, bytes({0, 0x3F})},
                      KeyCase{"F10", SDLK_F10, KMOD_NONE, kKey, bytes({0, 0x44})},
                      KeyCase{"F12", SDLK_F12, KMOD_NONE, kNothing, ""},
                      KeyCase{"Backspace", SDLK_BACKSPACE, KMOD_NONE, kKey, bytes({8})},
                      KeyCase{"Tab", SDLK_TAB, KMOD_NONE, kKey, bytes({9})},
                      KeyCase{"Shift+Tab", SDLK_TAB, KMOD_RSHIFT, kKey, bytes({0, 0x0F})},
                      // Character keys arrive as text; a key press alone must not give them
                      // too, or each would reach the program twice.
                      KeyCase{"a", SDLK_a, KMOD_NONE, kNothing, ""},
                      KeyCase{"Shift+k", SDLK_k, KMOD_LSHIFT, kNothing, ""},
                      KeyCase{"space", SDLK_SPACE, KMOD_NONE, kNothing, ""},
                      KeyCase{"keypad 4 with Num Lock", SDLK_KP_4, KMOD_NUM, kNothing, ""},
                      KeyCase{"keypad + without Num Lock", SDLK_KP_PLUS, KMOD_NONE, kNothing, ""},
                      // Without Num Lock the keypad is the PC's second set of arrows.
                      KeyCase{"keypad 4", SDLK_KP_4, KMOD_NONE, kKey, bytes({0, 'K'})},
                      KeyCase{"keypad 6", SDLK_KP_6, KMOD_NONE, kKey, bytes({0, 'M'})},
                      KeyCase{"keypad 8", SDLK_KP_8, KMOD_NONE, kKey, bytes({0, 'H'})},
                      KeyCase{"keypad 2", SDLK_KP_2, KMOD_NONE, kKey, bytes({0, 'P'})},
                      KeyCase{"keypad 7", SDLK_KP_7, KMOD_NONE, kKey, bytes({0, 0x47})},
                      KeyCase{"keypad 3", SDLK_KP_3, KMOD_NONE, kKey, bytes({0, 0x51})},
                      KeyCase{"keypad .", SDLK_KP_PERIOD, KMOD_NONE, kKey, bytes({0, 0x53})},
                      KeyCase{"keypad 5", SDLK_KP_5, KMOD_NONE, kNothing, ""},
                      // Ctrl+Break is discarded.
                      KeyCase{"Ctrl+Break", SDLK_PAUSE, KMOD_LCTRL, kNothing, ""},
                      KeyCase{"Ctrl+Break as Cancel", SDLK_CANCEL, KMOD_LCTRL, kNothing, ""},
                      // Pause freezes the machine; the program never sees it.
                      KeyCase{"Pause", SDLK_PAUSE, KMOD_NONE, kPause, ""},
                      KeyCase{"Shift+Pause", SDLK_PAUSE, KMOD_LSHIFT, kPause, ""},
                      KeyCase{"Ctrl+Num Lock", SDLK_NUMLOCKCLEAR, KMOD_RCTRL, kPause, ""},
                      KeyCase{"Num Lock", SDLK_NUMLOCKCLEAR, KMOD_NUM, kNothing, ""},
                      KeyCase{"a modifier alone", SDLK_LSHIFT, KMOD_LSHIFT, kNothing, ""}));

struct PauseCase {
  const char* what;
  SDL_Keycode key;
  // False leaves the pause in force, as for a key that is only held down to go with another.
  bool ends;
};

void PrintTo(const PauseCase& c, std::ostream* os) {
  *os << c.what;
}

class EndsPauseTable : public ::testing::TestWithParam<PauseCase> {};

// Ctrl and Num Lock must not end a pause, since together they are one way to ask for it, and each
// arrives as a key press of its own. F11 does end it, although it is the window's own key and
// gives the program no code.
TEST_P(EndsPauseTable, AnyKeyButPauseAndTheShiftAndLockKeys) {
  EXPECT_EQ(endsPause(GetParam().key), GetParam().ends);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EndsPauseTable,
    ::testing::Values(PauseCase{"Enter", SDLK_RETURN, true}, PauseCase{"Esc", SDLK_ESCAPE, true},
                      PauseCase{"a letter", SDLK_a, true}, PauseCase{"an arrow", SDLK_LEFT, true},
                      PauseCase{"F11", SDLK_F11, true}, PauseCase{"Pause again", SDLK_PAUSE, false},
                      PauseCase{"Shift", SDLK_LSHIFT, false}, PauseCase{"Ctrl", SDLK_RCTRL, false},
                      PauseCase{"Alt", SDLK_LALT, false},
                      PauseCase{"Num Lock", SDLK_NUMLOCKCLEAR, false},
                      PauseCase{"Caps Lock", SDLK_CAPSLOCK, false}));

struct TextCase {
  const char* what;
  const char* utf8;
  // One string for each key the program will poll, in the order of the text. Three characters that
  // arrive in one piece, "Kz1", become three separate keys and not one code of three bytes.
  std::vector<std::string> codes;
};

void PrintTo(const TextCase& c, std::ostream* os) {
  *os << c.what;
}

class TextTable : public ::testing::TestWithParam<TextCase> {};

// Printable means 0x20 to 0x7E, and the row with space and tilde tests both ends. Everything else
// is dropped without stopping the walk through the text, so characters after a dropped one still
// arrive.
TEST_P(TextTable, GivesOneCharacterKeyPerPrintableAsciiCharacter) {
  const TextCase& c = GetParam();
  EXPECT_EQ(translateText(c.utf8), c.codes);
}

// A character beyond ASCII takes several bytes in UTF-8, each 0x80 or above, and none of them may
// come out as a key: the euro sign's three bytes vanish and leave "a" and "b". Its literal is
// split before the b because b is a hex digit and would otherwise be read as part of the \xAC
// escape. Return and Esc are dropped here because the key table already gives them as 13 and 27.
INSTANTIATE_TEST_SUITE_P(Text, TextTable,
                         ::testing::Values(TextCase{"a letter", "a", {"a"}},
                                           TextCase{"the letter K, not the left arrow", "K", {"K"}},
                                           TextCase{"several at once", "Kz1", {"K", "z", "1"}},
                                           TextCase{"space and tilde", " ~", {" ", "~"}},
                                           TextCase{"a character beyond ASCII", "\xC3\xA4", {}},
                                           TextCase{"ASCII around a euro sign",
                                                    "a\xE2\x82\xAC"
                                                    "b",
                                                    {"a", "b"}},
                                           TextCase{"control characters", "\r\x1b\x7f", {}},
                                           TextCase{"nothing", "", {}}));

}  // namespace
}  // namespace ornament
