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
  // Once a run, as playback starts: after the drawing (finished or cut short
  // by Enter), before the first page is shown. No time passes between it and
  // the first pause.
  virtual void onPlaybackBegin() {}
};

// Passes every event on to `next` (none: to nobody); an observer that follows
// a run for its own ends overrides what it needs and passes that on too.
class ForwardingObserver : public DisplayObserver {
 public:
  explicit ForwardingObserver(DisplayObserver* next) : next_(next ? next : &silent_) {}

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
  void onPause(std::uint64_t steps) override { next_->onPause(steps); }
  void onEndProgram() override { next_->onEndProgram(); }
  void onPlaybackBegin() override { next_->onPlaybackBegin(); }

 private:
  DisplayObserver silent_;
  DisplayObserver* next_;
};

}  // namespace ornament
