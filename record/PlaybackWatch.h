#pragma once

#include <cstdint>

#include "display/DisplayObserver.h"
#include "frame/Pacing.h"

namespace ornament {

// Follows a run for the outputs: whether playback has begun and which pause is
// in force, from the pauses it notes. Passes every event on to `next`, the
// trace, when there is one.
class PlaybackWatch : public DisplayObserver {
 public:
  explicit PlaybackWatch(DisplayObserver* next);

  bool inPlayback() const { return inPlayback_; }
  // The pause of the last cycle played, or start-up's before the first.
  std::uint64_t pauseSteps() const { return pauseSteps_; }

  void onPrintText(std::string_view text) override { next_->onPrintText(text); }
  void onClearScreen(int page) override { next_->onClearScreen(page); }
  void onSetScreenPages(int active, int visible) override {
    next_->onSetScreenPages(active, visible);
  }
  void onSetForeground(int colour) override { next_->onSetForeground(colour); }
  void onSetWindow(float x1, float y1, float x2, float y2) override {
    next_->onSetWindow(x1, y1, x2, y2);
  }
  void onPlotPoint(int page, float x, float y, int colour, int pixelX, int pixelY) override {
    next_->onPlotPoint(page, x, y, colour, pixelX, pixelY);
  }
  void onCopyPage(int source, int destination) override { next_->onCopyPage(source, destination); }
  void onPollKey(const KeyCode& key) override { next_->onPollKey(key); }
  void onPause(std::uint64_t steps) override;
  void onEndProgram() override { next_->onEndProgram(); }

 private:
  DisplayObserver silent_;
  DisplayObserver* next_;
  bool inPlayback_ = false;
  std::uint64_t pauseSteps_ = kStartUpFrameDelay;
};

}  // namespace ornament
