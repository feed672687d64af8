#include "frame/Playback.h"

#include <cmath>

#include "frame/FramePresenter.h"
#include "frame/Pacing.h"
#include "x87/Arithmetic.h"

namespace ornament {

namespace {
// The keys each poll of a cycle acts on. A key typed at the keyboard that the
// other poll acts on is left waiting for it, so that it acts where it can.
const KeySet kSpeedPollKeys{keys::kEscape, keys::kLeft, keys::kRight};
const KeySet kEnterPollKeys{keys::kEnter};
}  // namespace

std::uint64_t countdownSteps(float frameDelay) {
  // Above the bound the count can only reach it: it would need more exact
  // decrements than there are steps.
  if (!(frameDelay <= float(kMaxPauseSteps))) return kMaxPauseSteps;
  // Up to the bound, every decrement of the single count by 1 is exact, so
  // the countdown loop would run ceil(frameDelay) times, once at least.
  // Counted here rather than run: 2^24 rounds of it for every pause made a
  // headless run after twenty left arrows take minutes for each few polls.
  if (!(frameDelay > 1)) return 1;
  return static_cast<std::uint64_t>(std::ceil(frameDelay));
}

std::uint64_t pollSpeedKeys(Display& display, DrawingState& state) {
  const KeyCode speedKey = display.pollKey(/*forAnotherPoll=*/kEnterPollKeys);
  // Arrow keys are NUL plus a scan code: only the second character counts,
  // so a typed letter K or M changes nothing.
  const std::string secondCharacter = speedKey.size() >= 2 ? speedKey.substr(1, 1) : "";
  if (secondCharacter == "K") state.frameDelay = float(ext(state.frameDelay) * 2);
  if (secondCharacter == "M") state.frameDelay = float(ext(state.frameDelay) / 2);
  if (speedKey == keys::kEscape) display.endProgram();
  if (state.frameDelay < 1) state.frameDelay = 1;
  const std::uint64_t steps = countdownSteps(state.frameDelay);
  display.notePause(steps);
  return steps;
}

void playLoop(Display& display, DrawingState& state) {
  display.notePlaybackBegin();
  state.drawPage = 1;
  for (;;) {
    display.copyPage(int(toInteger(state.drawPage)), 0);
    const std::uint64_t pauseSteps = pollSpeedKeys(display, state);
    advanceDrawPage(state);
    if (display.pollKey(/*forAnotherPoll=*/kSpeedPollKeys) == keys::kEnter) display.endProgram();
    // The page stays on the screen for its pause, whose real time passes here,
    // after both polls: a key typed while a page is shown is read in the next
    // cycle, an arrow or Esc by its speed poll, Enter by its Enter poll, before
    // another page is shown.
    display.passTime(static_cast<Ticks>(pauseSteps) * kCountdownStepTicks);
  }
}

}  // namespace ornament
