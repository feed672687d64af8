#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/Backend.h"

namespace ornament {

// A colour index as a canvas pixel: the bytes R, G, B, A.
std::uint32_t canvasPixelOf(std::uint8_t colour);

// Shows the screen on the page's <canvas id="screen"> (320 x 200, scaled by
// the page) and takes keys from the page. The program's blocking loops stay
// as they are: whenever its time passes, the backend sleeps and so gives the
// browser its turn (the build unwinds the program's stack with ASYNCIFY).
//
// Drawing happens on the browser's animation frames only, and only when the
// screen changed since the last one. One backend serves the page for its
// whole life, one run after another.
class WebBackend final : public Backend {
 public:
  // The still that the page saves is every dot of pages `firstStillPage` to
  // `lastStillPage` laid over each other: the playback pages, what the eye
  // sees over a cycle.
  WebBackend(int firstStillPage, int lastStillPage);
  ~WebBackend() override;
  WebBackend(const WebBackend&) = delete;
  WebBackend& operator=(const WebBackend&) = delete;

  // A new run starts: keys typed while none ran are dropped.
  void startRun();
  // The run is over: the backend forgets the Display's screen, keeping the
  // last text screen it was shown. Until the next run the page's keys are
  // the page's own (Tab, and Enter or Space on its buttons).
  void endRun();
  bool running() const { return running_; }

  // A control of the page that stands for a key, named as a keydown event
  // names it ("Enter", "ArrowLeft"): the key, as if typed.
  void pressKey(std::string_view key);

  // The still, as 320 x 200 canvas pixels (RGBA bytes). After a run it is
  // that run's, until the next one starts. Valid until the next call.
  const std::uint32_t* stillPixels();

  void show(const Screen& screen) override;
  void collectKeys(KeyBuffer& keys) override;
  Ticks now() override;
  void waitUntil(Ticks deadline, KeyBuffer& keys) override;
  std::optional<int> quitRequested() override { return std::nullopt; }

  // For the page's callbacks (see WebBackend.cpp). A key typed; the repeats
  // of a key held down since before the run started are dropped (the Enter
  // that ended the last run or pressed "Run again", held on).
  void keyTyped(KeyCode code, bool repeat);
  void drawFrame();

 private:
  void keyArrived(KeyCode code) { arrived_.push_back(std::move(code)); }
  void requestFrame();
  Page overlayStillPages(const Screen& screen) const;
  void moveArrivedKeys(KeyBuffer& keys);

  // Keys that arrived since the program last took them, oldest first. They
  // reach the type-ahead buffer at every poll and every wake, so the buffer
  // sees them in the order and number they came.
  std::deque<KeyCode> arrived_;
  // The Display's screen while it shows graphics; read only on animation
  // frames of a running program, while it surely lives.
  const Screen* graphics_ = nullptr;
  // The text screen as last shown, kept: the page shows it after the end.
  std::vector<std::string> textLines_;
  std::optional<std::uint64_t> seenRevision_;
  int firstStillPage_, lastStillPage_;
  // The run's still, kept when the program leaves its graphics screen.
  Page still_{};
  bool running_ = false;
  bool heldFromBefore_ = false;
  bool pending_ = false;
  bool frameRequested_ = false;
  std::vector<std::uint32_t> rgba_;
  std::vector<std::uint32_t> stillRgba_;
};

}  // namespace ornament
