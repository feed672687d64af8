#pragma once

#include <string>
#include <string_view>

namespace ornament {

// The text made safe to print on one line: control characters, bytes that
// are not UTF-8 and the C1 controls are written as \n, \t, \r, \e or \xNN,
// so that an argument can neither break the line nor steer the terminal.
std::string printable(std::string_view text);

}  // namespace ornament
