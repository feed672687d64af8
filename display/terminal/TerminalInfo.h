#pragma once

#include <optional>
#include <string>

namespace ornament {

// What a terminfo entry says about a terminal, read without opening it.
struct TerminfoEntry {
  int colours;           // the number of colours; 0x1000000 for direct colour
  bool positionsCursor;  // whether it can move the cursor at all
};

// The entry for a terminal type, or empty when the system has none.
std::optional<TerminfoEntry> lookUpTerminfo(const std::string& name);

// A capability's string for the terminal ncurses has open, with its padding
// worked out: the bytes to send. Empty when the terminal lacks it.
std::string terminfoBytes(const char* capability);

// A capability's string as the entry has it, its parameters not yet put in:
// empty when the terminal lacks it.
std::string terminfoString(const char* capability);
// The bytes of a parametrised capability's string (from terminfoString) with
// its parameters put in and its padding worked out.
std::string terminfoBytes(const std::string& format, int first, int second = 0);

}  // namespace ornament
