#pragma once

#include <cstdio>

#include "display/DisplayObserver.h"

namespace ornament {

// Writes one line per display event, fields separated by one space, floats as
// printf's %.9g, so that two runs compare line by line.
class TraceWriter : public DisplayObserver {
 public:
  explicit TraceWriter(std::FILE* out) : out_(out) {}

  void onPrintText(std::string_view text) override;
  void onClearScreen(int page) override;
  void onSetScreenPages(int active, int visible) override;
  void onSetForeground(int colour) override;
  void onSetWindow(float x1, float y1, float x2, float y2) override;
  void onPlotPoint(int page, float x, float y, int colour, int pixelX, int pixelY) override;
  void onCopyPage(int source, int destination) override;
  void onPollKey(const KeyCode& key) override;
  void onPause(std::uint64_t steps) override;
  void onEndProgram() override;

 private:
  std::FILE* out_;
};

}  // namespace ornament
