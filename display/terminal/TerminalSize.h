#pragma once

#include <optional>
#include <string>
#include <utility>

namespace ornament {

// ncurses keeps three copies of the screen, some 85 bytes a cell, and the
// picture has its cells twice more: a terminal larger than this is used only
// up to this size, from its top left, so that memory stays bounded whatever
// the terminal's size (a 4000 x 2000 pane would take 700 MB).
constexpr int kMostColumnsUsed = 1024, kMostRowsUsed = 384;

// The terminal's size as the program uses it: nothing when it cannot be read.
std::optional<std::pair<int, int>> usedTerminalSize();

// Sets $COLUMNS and $LINES, which ncurses takes over the terminal's own size
// when it starts, for the life of the object, to the size the program uses:
// the terminal's real size wins over any the environment gives, as after a
// resize, and a terminal larger than the program uses is used up to its size.
class StartingSize {
 public:
  StartingSize();
  ~StartingSize();
  StartingSize(const StartingSize&) = delete;
  StartingSize& operator=(const StartingSize&) = delete;

 private:
  std::pair<const char*, std::optional<std::string>> saved_[2] = {{"COLUMNS", {}}, {"LINES", {}}};
  bool set_ = false;
};

}  // namespace ornament
