#pragma once

#include <cstdint>
#include <string_view>

#include "display/KeyCodes.h"

namespace ornament {

// Hears every service the program asks of the Display, in the order asked,
// with what it did. Used to record a run; does nothing by default.
class DisplayObserver {
 public:
  virtual ~DisplayObserver() = default;

  virtual void onPrintText(std::string_view /*text*/) {}
  // page is -1 when the text screen was cleared.
  virtual void onClearScreen(int /*page*/) {}
  virtual void onSetScreenPages(int /*active*/, int /*visible*/) {}
  virtual void onSetForeground(int /*colour*/) {}
  virtual void onSetWindow(float /*x1*/, float /*y1*/, float /*x2*/, float /*y2*/) {}
  // pixelX and pixelY are -1 when the point fell outside the screen.
  virtual void onPlotPoint(int /*page*/, float /*x*/, float /*y*/, int /*colour*/, int /*pixelX*/,
                           int /*pixelY*/) {}
  virtual void onCopyPage(int /*source*/, int /*destination*/) {}
  virtual void onPollKey(const KeyCode& /*key*/) {}
  virtual void onPause(std::uint64_t /*steps*/) {}
  virtual void onEndProgram() {}
};

}  // namespace ornament
