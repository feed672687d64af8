/*
 * Checks translateWebKey row by row: the key name and modifiers of a browser's keydown go in, and
 * the meaning of the press, the bytes for the program and the claim on the browser's own handling
 * come out. Each row is a single call, with no state carried between presses. The three answers
 * are compared separately because one does not settle another: F1 gives the program a code yet is
 * left to the browser, while Alt+Enter gives no code and is still withheld.
 */
#include <gtest/gtest.h>

#include <string>

#include "display/web/WebKeys.h"

namespace ornament {
namespace {

// In the table, code is non-empty exactly when meaning is Key; the other meanings carry no bytes.
struct KeyCase {
  const char* what;
  const char* key;  // the keydown event's `key`
  WebModifiers modifiers;
  WebKeyMeaning meaning;
  std::string code;  // the bytes the program polls
  bool keptFromBrowser;
};

// GoogleTest finds this by argument type and prints the label for a failing row.
void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.what;
}

// Builds codes that begin with a zero byte. A plain literal "\0K" turned into a string would end
// at the zero and come out empty, while bytes({0, 'K'}) holds both bytes.
std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

const WebKeyMeaning kKey = WebKeyMeaning::Key;
const WebKeyMeaning kNothing = WebKeyMeaning::Nothing;
const WebKeyMeaning kFullScreen = WebKeyMeaning::ToggleFullScreen;
const WebModifiers kNone{};
const WebModifiers kShift{.shift = true};
const WebModifiers kCtrl{.ctrl = true};
const WebModifiers kAlt{.alt = true};
// Browsers can report AltGr as Ctrl and Alt held together, so this pair must still type a
// character although Ctrl alone leaves the key to the browser.
const WebModifiers kAltGr{.ctrl = true, .alt = true};
const WebModifiers kMeta{.meta = true};

class WebKeyTable : public ::testing::TestWithParam<KeyCase> {};

// The checks do not stop at the first mismatch, so a failing row shows all of its wrong answers at
// once.
TEST_P(WebKeyTable, GivesThePcCodeAndKeepsTheProgramsKeysFromTheBrowser) {
  const KeyCase& c = GetParam();
  const WebKey key = translateWebKey(c.key, c.modifiers);
  EXPECT_EQ(key.meaning, c.meaning);
  EXPECT_EQ(key.code, c.code);
  EXPECT_EQ(key.keepFromBrowser, c.keptFromBrowser);
}

// Function key codes run on by one, so F1 at 0x3B puts F10 at 0x3B + 9 = 0x44; F0 and F01 guard
// the number's parsing at its edges. Shift does not alter a named key's code, as with Shift+left.
// Names such as "Dead" or "Clear" must not be taken for typed text, and e acute is one character
// of two bytes, so neither kind yields a code.
INSTANTIATE_TEST_SUITE_P(
    Keys, WebKeyTable,
    ::testing::Values(
        // Enter, the arrows and Space would scroll the page: never the browser's.
        KeyCase{"Enter", "Enter", kNone, kKey, bytes({13}), true},
        KeyCase{"Shift+Enter", "Enter", kShift, kKey, bytes({13}), true},
        KeyCase{"Alt+Enter", "Enter", kAlt, kFullScreen, "", true},
        KeyCase{"Esc", "Escape", kNone, kKey, bytes({27}), true},
        KeyCase{"left", "ArrowLeft", kNone, kKey, bytes({0, 'K'}), true},
        KeyCase{"right", "ArrowRight", kNone, kKey, bytes({0, 'M'}), true},
        KeyCase{"up", "ArrowUp", kNone, kKey, bytes({0, 'H'}), true},
        KeyCase{"down", "ArrowDown", kNone, kKey, bytes({0, 'P'}), true},
        KeyCase{"Shift+left", "ArrowLeft", kShift, kKey, bytes({0, 'K'}), true},
        KeyCase{"Space", " ", kNone, kKey, " ", true},
        KeyCase{"Home", "Home", kNone, kKey, bytes({0, 0x47}), true},
        KeyCase{"End", "End", kNone, kKey, bytes({0, 0x4F}), true},
        KeyCase{"Page Up", "PageUp", kNone, kKey, bytes({0, 0x49}), true},
        KeyCase{"Page Down", "PageDown", kNone, kKey, bytes({0, 0x51}), true},
        KeyCase{"Insert", "Insert", kNone, kKey, bytes({0, 0x52}), true},
        KeyCase{"Delete", "Delete", kNone, kKey, bytes({0, 0x53}), true},
        KeyCase{"Backspace", "Backspace", kNone, kKey, bytes({8}), true},
        // The program has no use for Tab: it moves the focus to the controls.
        KeyCase{"Tab", "Tab", kNone, kNothing, "", false},
        KeyCase{"Shift+Tab", "Tab", kShift, kNothing, "", false},
        // Function keys reach the program and the browser alike.
        KeyCase{"F1", "F1", kNone, kKey, bytes({0, 0x3B}), false},
        KeyCase{"F10", "F10", kNone, kKey, bytes({0, 0x44}), false},
        KeyCase{"F11 is the browser's", "F11", kNone, kNothing, "", false},
        KeyCase{"F12 is the browser's", "F12", kNone, kNothing, "", false},
        KeyCase{"no F0", "F0", kNone, kNothing, "", false},
        KeyCase{"no F01", "F01", kNone, kNothing, "", false},
        // Characters as the layout types them.
        KeyCase{"a", "a", kNone, kKey, "a", true}, KeyCase{"Shift+K", "K", kShift, kKey, "K", true},
        KeyCase{"keypad 8 with Num Lock", "8", kNone, kKey, "8", true},
        KeyCase{"tilde", "~", kNone, kKey, "~", true},
        KeyCase{"AltGr+q gives @", "@", kAltGr, kKey, "@", true},
        KeyCase{"Ctrl+R is the browser's", "r", kCtrl, kNothing, "", false},
        KeyCase{"Cmd+W is the browser's", "w", kMeta, kNothing, "", false},
        KeyCase{"no code for e acute", "\xC3\xA9", kNone, kNothing, "", false},
        KeyCase{"dead key", "Dead", kNone, kNothing, "", false},
        KeyCase{"Shift alone", "Shift", kShift, kNothing, "", false},
        KeyCase{"Pause", "Pause", kNone, kNothing, "", false},
        KeyCase{"keypad 5 without Num Lock", "Clear", kNone, kNothing, "", false}));

}  // namespace
}  // namespace ornament
