// The key rules of both phases, a whole run per case: keys given at polls
// (the program's own rule) or typed at moments (as a person types them), and
// the story of the run told as the polls, pauses and pages it goes through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/DisplayObserver.h"
#include "display/HeadlessBackend.h"
#include "display/KeyBuffer.h"
#include "frame/FramePresenter.h"
#include "frame/Program.h"
#include "tests/TestSupport.h"

namespace ornament {
namespace {

using testing::keyName;

// The run in short: "F" for a presentFrame, "P<n>" for page n shown in
// playback, the name of each key a poll read ("." for none), "w<n>" for a
// pause of n steps, and "end:<n>" for the end, with the page drawPage names
// by then.
class Story : public DisplayObserver {
 public:
  // The scene of every case: this many presentFrames with nothing drawn.
  Scene sceneOf(int frames) {
    return [this, frames](Display& display, DrawingState& state) {
      running_ = &state;
      for (int frame = 0; frame < frames; ++frame) presentFrame(display, state);
    };
  }

  void onSetScreenPages(int, int) override {
    if (!running_) return;  // start-up's, not a frame's
    told_ += " F";
    inFrame_ = true;
  }
  void onCopyPage(int source, int) override {
    if (!inFrame_) told_ += " P" + std::to_string(source);
    inFrame_ = false;
  }
  void onPollKey(const KeyCode& key) override {
    told_.append(" ").append(keyName(key));
    inFrame_ = false;
  }
  void onPause(std::uint64_t steps) override { told_ += " w" + std::to_string(steps); }
  void onEndProgram() override { told_ += " end:" + std::to_string(int(running_->drawPage)); }
  std::string told() const { return told_.empty() ? told_ : told_.substr(1); }

 private:
  const DrawingState* running_ = nullptr;
  std::string told_;
  bool inFrame_ = false;
};

struct KeyRuleCase {
  const char* rule;
  int frames;                      // presentFrames of the drawing
  std::vector<ScheduledKey> keys;  // given at these polls or typed at these moments
  // The machine is switched off at this poll; 0: the run ends by itself
  // (and is switched off at poll 1000 should it not).
  std::int64_t stopAtPoll;
  std::string story;
};

void PrintTo(const KeyRuleCase& c, std::ostream* out) {
  *out << c.rule;
}

std::vector<ScheduledKey> typed(std::int64_t poll, std::vector<KeyCode> codes) {
  std::vector<ScheduledKey> keys;
  for (KeyCode& code : codes) keys.push_back({RunMoment::poll(poll), std::move(code)});
  return keys;
}

std::vector<ScheduledKey> many(std::int64_t poll, std::size_t count, const KeyCode& code,
                               std::vector<KeyCode> after = {}) {
  std::vector<KeyCode> codes(count, code);
  codes.insert(codes.end(), after.begin(), after.end());
  return typed(poll, codes);
}

// Keys typed at a moment of the virtual clock, in ticks. With one
// presentFrame, playback's polls come at 23 + 322 (k - 1) for cycle k, and
// page k is shown until the next cycle's.
std::vector<ScheduledKey> at(Ticks moment, std::vector<KeyCode> codes) {
  std::vector<ScheduledKey> keys;
  for (KeyCode& code : codes) keys.push_back({RunMoment::time(moment), std::move(code)});
  return keys;
}

std::vector<ScheduledKey> join(std::vector<std::vector<ScheduledKey>> parts) {
  std::vector<ScheduledKey> keys;
  for (auto& part : parts) keys.insert(keys.end(), part.begin(), part.end());
  return keys;
}

// A key held down from `from`, repeating `perSecond` times a second.
std::vector<ScheduledKey> held(Ticks from, int perSecond, int repeats, const KeyCode& code) {
  std::vector<ScheduledKey> keys;
  for (int i = 0; i < repeats; ++i)
    keys.push_back({RunMoment::time(from + i * kTicksPerSecond / perSecond), code});
  return keys;
}

class KeyRules : public ::testing::TestWithParam<KeyRuleCase> {};

TEST_P(KeyRules, TellTheRunsStory) {
  const KeyRuleCase& c = GetParam();
  HeadlessBackend backend(c.keys, RunMoment::poll(c.stopAtPoll ? c.stopAtPoll : 1000));
  Display display(backend);
  Story story;
  display.setObserver(&story);
  const auto status = runHeadless([&] { return runProgram(display, story.sceneOf(c.frames)); });
  EXPECT_EQ(story.told(), c.story);
  // A run that ended did so through Esc or Enter: status 0.
  EXPECT_EQ(status, c.stopAtPoll ? std::nullopt : std::optional(0));
}

INSTANTIATE_TEST_SUITE_P(
    BothPhases, KeyRules,
    ::testing::Values(
        KeyRuleCase{
            "drawing: keys other than Enter are read one per frame and ignored", 6,
            typed(1, {keys::kEscape, keys::kLeft, keys::kRight, characterKey('a'), keys::kUp}), 8,
            "F esc F left F right F a F up F . P1 . w23"},
        KeyRuleCase{"drawing: Enter ends it at once, playback starts at page 1", 6,
                    typed(2, {keys::kEnter}), 5, "F . F enter P1 . w23 . P2"},
        KeyRuleCase{"drawing: an Enter behind other keys acts where it is read", 6,
                    typed(1, {keys::kEscape, keys::kLeft, keys::kEnter}), 6,
                    "F esc F left F enter P1 . w23 . P2"},
        KeyRuleCase{"drawing: the type-ahead holds 15 keys, an Enter beyond them is lost", 17,
                    many(1, KeyBuffer::kCapacity, characterKey('a'), {keys::kEnter}), 19,
                    "F a F a F a F a F a F a F a F a F a F a F a F a F a F a F a F . F . P1 . "
                    "w23"},
        KeyRuleCase{"playback: the two polls take alternate keys", 1,
                    typed(2, {keys::kEnter, keys::kEscape, keys::kRight, keys::kEnter}), 0,
                    "F . P1 enter w23 esc P2 right w12 enter end:3"},
        KeyRuleCase{"playback: a speed change applies to the same cycle's pause", 1,
                    typed(2, {keys::kLeft, characterKey('x'), keys::kRight, characterKey('x'),
                              keys::kRight, characterKey('x'), keys::kEscape}),
                    0, "F . P1 left w46 x P2 right w23 x P3 right w12 x P4 esc end:4"},
        KeyRuleCase{"playback: only two-character codes count as arrows", 1,
                    typed(2, {characterKey('K'), characterKey('x'), characterKey('M'),
                              characterKey('x'), keys::kEscape}),
                    0, "F . P1 K w23 x P2 M w23 x P3 esc end:3"},
        KeyRuleCase{"playback: the right arrow never takes the pause below one step", 1,
                    many(2, 12, keys::kRight, {keys::kEscape}), 0,
                    "F . P1 right w12 right P2 right w6 right P3 right w3 right P4 right w2 right "
                    "P5 right w1 right P6 right w1 right P1 esc end:1"},
        KeyRuleCase{"playback: Esc ends before the pause", 1, typed(2, {keys::kEscape}), 0,
                    "F . P1 esc end:1"},
        KeyRuleCase{"playback: Enter ends after the page advance", 1, typed(3, {keys::kEnter}), 0,
                    "F . P1 . w23 enter end:2"},
        KeyRuleCase{"playback: a flood keeps only 15 keys, taken alternately", 1,
                    many(2, 20, keys::kLeft), 18,
                    "F . P1 left w46 left P2 left w92 left P3 left w184 left P4 left w368 left P5 "
                    "left w736 left P6 left w1472 left P1 left w2944 left P2 left w5888 . P3"}));

// A person's keys, typed while a page is shown (page 1 from 23 to 345): each
// acts at the first poll that acts on it.
INSTANTIATE_TEST_SUITE_P(
    TypedLive, KeyRules,
    ::testing::Values(
        KeyRuleCase{"playback: one Enter ends at the end of the cycle", 1, at(100, {keys::kEnter}),
                    0, "F . P1 . w23 . P2 . w23 enter end:3"},
        KeyRuleCase{"playback: one Esc ends before another page is shown", 1,
                    at(100, {keys::kEscape}), 0, "F . P1 . w23 . P2 esc end:2"},
        KeyRuleCase{"playback: one arrow changes the speed from the next page on", 1,
                    at(100, {keys::kRight}), 8, "F . P1 . w23 . P2 right w12 . P3 . w12 . P4"},
        KeyRuleCase{"playback: each of three quick arrows counts", 1,
                    join({at(100, {keys::kLeft}), at(101, {keys::kLeft}), at(102, {keys::kLeft})}),
                    10, "F . P1 . w23 . P2 left w46 . P3 left w92 . P4 left w184 . P5"},
        KeyRuleCase{"playback: a key no poll acts on goes to the next poll", 1,
                    at(100, {characterKey('x'), keys::kEnter}), 0,
                    "F . P1 . w23 . P2 x w23 enter end:3"},
        KeyRuleCase{"playback: an arrow before Enter acts, then Enter ends", 1,
                    at(100, {keys::kLeft, keys::kEnter}), 0,
                    "F . P1 . w23 . P2 left w46 enter end:3"},
        KeyRuleCase{"playback: Enter held at 10 a second ends at its first repeat", 1,
                    held(100, 10, 5, keys::kEnter), 0, "F . P1 . w23 . P2 . w23 enter end:3"},
        KeyRuleCase{"playback: Enter held at 25 a second ends at its first repeat", 1,
                    held(100, 25, 5, keys::kEnter), 0, "F . P1 . w23 . P2 . w23 enter end:3"},
        KeyRuleCase{"drawing: Enter held at 10 a second starts playback, a repeat ends it", 100,
                    held(10, 10, 5, keys::kEnter), 0,
                    "F enter P1 . w23 . P2 . w23 . P3 . w23 . P4 . w23 enter end:5"},
        KeyRuleCase{"drawing: Enter held at 25 a second starts playback, a repeat ends it", 100,
                    held(10, 25, 5, keys::kEnter), 0,
                    "F enter P1 . w23 . P2 . w23 . P3 . w23 enter end:4"},
        KeyRuleCase{"drawing: keys are read one per frame", 6,
                    at(30, {keys::kEscape, keys::kLeft, keys::kEnter}), 7,
                    "F . F esc F left F enter P1 . w23 . P2"}));

}  // namespace
}  // namespace ornament
