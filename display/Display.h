#pragma once

#include <cstdint>
#include <string_view>

#include "display/Backend.h"
#include "display/Clock.h"
#include "display/DisplayObserver.h"
#include "display/KeyBuffer.h"
#include "display/Screen.h"

namespace ornament {

// Thrown by endProgram (and by any service once the user asked to quit):
// unwinds the program to its entry, which exits with this status.
struct ProgramEnded {
  int status;
};

// The logical drawing window and its mapping onto pixels. The scales are
// doubles, as the machine's graphics library kept them.
struct LogicalWindow {
  float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  double scaleX = 0, scaleY = 0;
};

// The display, keyboard and timing services that the program runs on. It
// holds the eight 320 x 200 pages and applies every rule of the screen; the
// backend only shows the Screen and supplies keys and time.
class Display {
 public:
  explicit Display(Backend& backend);

  void setObserver(DisplayObserver* observer) { observer_ = observer ? observer : &silent_; }

  void printText(std::string_view text);
  void clearScreen();
  void setScreenPages(int active, int visible);
  void setForeground(int colour);
  void setWindow(float x1, float y1, float x2, float y2);
  void plotPoint(float x, float y, int colour);
  void copyPage(int source, int destination);
  // Reads one key without waiting; a typed key in `forAnotherPoll` stays
  // for the poll that acts on it (see KeyBuffer).
  KeyCode pollKey(const KeySet& forAnotherPoll = {});
  [[noreturn]] void endProgram();

  // Lets `duration` ticks of the program's time pass: the backend shows the
  // screen and the program waits until its schedule says so. Time lost to a
  // slow or suspended machine is dropped, not made up by racing.
  void passTime(Ticks duration);
  // Notes one countdown pause of the program, for whoever records the run;
  // its real time is the program's to pass.
  void notePause(std::uint64_t steps) { observer_->onPause(steps); }
  void notePlaybackBegin() { observer_->onPlaybackBegin(); }

  int activePage() const { return activePage_; }
  int visiblePage() const { return screen_.visiblePage_; }
  const Screen& screen() const { return screen_; }
  const LogicalWindow& window() const { return window_; }

  // How far behind its schedule the program may fall before it gives up on
  // catching up.
  static constexpr Ticks kMaxLag = kTicksPerSecond / 4;

 private:
  void changed() { ++screen_.revision_; }
  bool showsActivePage() const {
    return screen_.mode_ == ScreenMode::Graphics && activePage_ == screen_.visiblePage_;
  }
  void endIfQuitRequested();
  [[noreturn]] void end(int status);

  Backend& backend_;
  DisplayObserver silent_;
  DisplayObserver* observer_ = &silent_;
  Screen screen_;
  KeyBuffer keys_;
  LogicalWindow window_;
  bool hasWindow_ = false;
  int activePage_ = 0;
  Ticks schedule_ = 0;
};

}  // namespace ornament
