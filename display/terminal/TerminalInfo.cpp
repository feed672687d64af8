/*
 * Reads capabilities through terminfo's global current terminal: lookUpTerminfo swaps another
 * entry in and back out, while the string functions ask whichever terminal is current, so one must
 * be set up before they are called.
 */
#include "display/terminal/TerminalInfo.h"

#include <unistd.h>

// term.h defines its capabilities as macros with plain names (lines,
// columns, ...), so it stays in this one file.
#include <curses.h>
#include <term.h>

namespace ornament {

std::optional<TerminfoEntry> lookUpTerminfo(const std::string& name) {
  TERMINAL* previous = cur_term;
  int error = 0;
  if (setupterm(name.c_str(), STDOUT_FILENO, &error) != OK) {
    set_curterm(previous);
    return std::nullopt;
  }
  const int colours = tigetnum("colors");
  const char* cup = tigetstr("cup");
  const TerminfoEntry entry{colours, cup != nullptr && cup != reinterpret_cast<char*>(-1)};
  // set_curterm returns the entry just loaded as it restores the earlier one, so only the
  // temporary one is freed.
  del_curterm(set_curterm(previous));
  return entry;
}

namespace {
// tputs passes its output function nothing but the character, so the target string travels through
// this pointer, set only while padded runs.
std::string* collecting = nullptr;
int collect(int c) {
  collecting->push_back(static_cast<char>(c));
  return c;
}

std::string padded(const char* value) {
  std::string bytes;
  collecting = &bytes;
  tputs(value, 1, collect);
  collecting = nullptr;
  return bytes;
}
}  // namespace

std::string terminfoBytes(const char* capability) {
  return padded(terminfoString(capability).c_str());
}

std::string terminfoString(const char* capability) {
  const char* value = tigetstr(capability);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

std::string terminfoBytes(const std::string& format, int first, int second) {
  if (format.empty()) return {};
  const char* value = tiparm(format.c_str(), first, second);
  return value ? padded(value) : std::string();
}

}  // namespace ornament
