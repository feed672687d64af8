#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ornament {

// The text made safe to print on one line: control characters, bytes that
// are not UTF-8 and the C1 controls are written as \n, \t, \r, \e or \xNN,
// so that an argument can neither break the line nor steer the terminal.
std::string printable(std::string_view text);

// The longest a message quotes ('...') of what it was given, and the longest
// line it makes, in bytes, before the rest is cut off with "…".
inline constexpr std::size_t kMostQuoted = 120;
inline constexpr std::size_t kMostMessage = 400;

// The message with every quoted part longer than `mostQuoted` bytes cut
// there, and the whole cut at `mostMessage` bytes, never inside a UTF-8
// character, each cut marked "…": an argument of 100 kB still makes a line
// a person can read.
std::string shortened(std::string_view message, std::size_t mostQuoted = kMostQuoted,
                      std::size_t mostMessage = kMostMessage);

}  // namespace ornament
