#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/PageSet.h"

namespace ornament {

inline constexpr int kColourCount = 16;

enum class ScreenMode { Text, Graphics };

// What the machine's screen holds. The Display changes it under its rules;
// backends read it to show the user what a PC's monitor would show.
class Screen {
 public:
  ScreenMode mode() const { return mode_; }
  // The lines on the text screen, oldest first.
  const std::vector<std::string>& textLines() const { return textLines_; }
  int visiblePage() const { return visiblePage_; }
  // A page as it is now. Ask again each time: a reference kept from an
  // earlier call need not follow the copies made since.
  const Page& page(int number) const { return pages_.read(number); }
  const Page& visiblePixels() const { return pages_.read(visiblePage_); }
  // Grows whenever what the monitor shows may have changed, so a backend
  // can skip redrawing an unchanged picture.
  std::uint64_t revision() const { return revision_; }

 private:
  friend class Display;

  ScreenMode mode_ = ScreenMode::Text;
  std::vector<std::string> textLines_;
  int visiblePage_ = 0;
  PageSet pages_;
  std::uint64_t revision_ = 0;
};

}  // namespace ornament
