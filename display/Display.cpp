/*
 * Carries out the program's screen, keyboard and timing calls on one Screen. A drawing call tells
 * the observer, changes the Screen and raises its revision if the shown picture may have changed,
 * which is how a backend knows to redraw. A quit the user asked for is noticed in pollKey and
 * passTime and leaves as a ProgramEnded exception.
 */
#include "display/Display.h"

#include <algorithm>
#include <string>

#include "x87/Extended.h"

namespace ornament {

namespace {
// A PC text screen has 25 rows; older lines scroll away.
constexpr std::size_t kTextRows = 25;

}  // namespace

Display::Display(Backend& backend) : backend_(backend), schedule_(backend.now()) {}

void Display::printText(std::string_view text) {
  observer_->onPrintText(text);
  if (screen_.mode_ != ScreenMode::Text) return;
  auto& lines = screen_.textLines_;
  lines.emplace_back(text);
  if (lines.size() > kTextRows) lines.erase(lines.begin());
  changed();
}

void Display::clearScreen() {
  if (screen_.mode_ == ScreenMode::Text) {
    observer_->onClearScreen(-1);
    screen_.textLines_.clear();
    changed();
    return;
  }
  observer_->onClearScreen(activePage_);
  screen_.pages_.fill(activePage_, 0);
  if (showsActivePage()) changed();
}

void Display::setScreenPages(int active, int visible) {
  observer_->onSetScreenPages(active, visible);
  if (screen_.mode_ == ScreenMode::Text) {
    // Entering the graphics mode blanks every page and forgets the window.
    screen_.mode_ = ScreenMode::Graphics;
    screen_.pages_.fillAll(0);
    hasWindow_ = false;
    changed();
  }
  // Must come before the assignment below, which makes the two equal.
  if (visible != screen_.visiblePage_) changed();
  activePage_ = active;
  screen_.visiblePage_ = visible;
}

void Display::setForeground(int colour) {
  // Nothing is drawn with it; only whoever records the run keeps it.
  observer_->onSetForeground(colour);
}

void Display::setWindow(float x1, float y1, float x2, float y2) {
  observer_->onSetWindow(x1, y1, x2, y2);
  window_.xMin = std::min(x1, x2);
  window_.xMax = std::max(x1, x2);
  window_.yMin = std::min(y1, y2);
  window_.yMax = std::max(y1, y2);
  window_.scaleX = (kScreenWidthPx - 1) / (double(window_.xMax) - window_.xMin);
  window_.scaleY = (kScreenHeightPx - 1) / (double(window_.yMax) - window_.yMin);
  hasWindow_ = true;
}

void Display::plotPoint(float x, float y, int colour) {
  Extended column = x, row = y;  // without a window, coordinates are pixels
  if (hasWindow_) {
    column = (Extended(x) - window_.xMin) * window_.scaleX;
    // Rows count downwards while y grows upwards, so yMax maps to row 0. With y from 0 to 398 the
    // scale is 199 / 398 = 0.5, and y = 0 lands on row 199.
    row = (Extended(window_.yMax) - y) * window_.scaleY;
  }
  // Rounded (ties to even) before the range test, so that -0.4 still lands
  // on 0; a value beyond the integers comes back as the smallest, off screen.
  const std::int64_t pixelX = toInteger(column), pixelY = toInteger(row);
  const bool onScreen =
      pixelX >= 0 && pixelX < kScreenWidthPx && pixelY >= 0 && pixelY < kScreenHeightPx;
  if (!onScreen) {
    observer_->onPlotPoint(activePage_, x, y, colour, -1, -1);
    return;
  }
  observer_->onPlotPoint(activePage_, x, y, colour, int(pixelX), int(pixelY));
  screen_.pages_.setPixel(activePage_, int(pixelY) * kScreenWidthPx + int(pixelX),
                          static_cast<std::uint8_t>(colour));
  if (showsActivePage()) changed();
}

void Display::copyPage(int source, int destination) {
  observer_->onCopyPage(source, destination);
  if (source == destination) return;
  screen_.pages_.copy(source, destination);
  if (destination == screen_.visiblePage_) changed();
}

KeyCode Display::pollKey(const KeySet& forAnotherPoll) {
  endIfQuitRequested();
  backend_.collectKeys(keys_);
  // Asked again because collecting keys may itself bring in a quit request; no key is then taken.
  endIfQuitRequested();
  KeyCode key = keys_.take(forAnotherPoll);
  observer_->onPollKey(key);
  return key;
}

void Display::endProgram() {
  observer_->onEndProgram();
  end(0);
}

// Shows the emptied text screen before throwing, since no later call will. A user's quit comes
// here directly, so the observer hears onEndProgram only from endProgram.
void Display::end(int status) {
  screen_.mode_ = ScreenMode::Text;
  screen_.textLines_.clear();
  changed();
  backend_.show(screen_);
  throw ProgramEnded{status};
}

void Display::endIfQuitRequested() {
  if (auto status = backend_.quitRequested()) end(*status);
}

void Display::passTime(Ticks duration) {
  schedule_ += duration;
  const Ticks now = backend_.now();
  // A lag of up to 2415 ticks is kept, and later calls catch up by not waiting. With the schedule
  // at 10000, a clock at 12000 leaves it alone, but one at 13000 moves it to 13000.
  if (now - schedule_ > kMaxLag) schedule_ = now;
  backend_.show(screen_);
  endIfQuitRequested();
  if (schedule_ > now) backend_.waitUntil(schedule_, keys_);
  endIfQuitRequested();
}

}  // namespace ornament
