#pragma once

#include <vector>

#include "display/Display.h"
#include "display/DisplayObserver.h"
#include "display/HeadlessBackend.h"

namespace ornament::testing {

// A key as the tests write it: "." for none, a name for the program's keys,
// the character itself for the others.
inline std::string keyName(const KeyCode& key) {
  if (key.empty()) return ".";
  if (key == keys::kEnter) return "enter";
  if (key == keys::kEscape) return "esc";
  if (key == keys::kLeft) return "left";
  if (key == keys::kRight) return "right";
  if (key == keys::kUp) return "up";
  return key;
}

struct Plot {
  int page;
  float x, y;
  int colour, pixelX, pixelY;
  int frame;  // polls before it: the batch it belongs to, from 0
};

// Keeps what the Display was asked to do, for tests to inspect.
struct Recorder : DisplayObserver {
  std::vector<Plot> plots;
  std::vector<std::string> events;  // every event but plots, in short form
  int polls = 0;
  std::vector<std::uint64_t> pauses;

  void onPlotPoint(int page, float x, float y, int colour, int px, int py) override {
    plots.push_back({page, x, y, colour, px, py, polls});
  }
  void onCopyPage(int source, int destination) override {
    events.push_back("copy " + std::to_string(source) + " " + std::to_string(destination));
  }
  void onSetScreenPages(int active, int visible) override {
    events.push_back("pages " + std::to_string(active) + " " + std::to_string(visible));
  }
  void onPollKey(const KeyCode& key) override {
    ++polls;
    events.push_back(key.empty() ? "poll" : "poll " + key);
  }
  void onPause(std::uint64_t steps) override {
    pauses.push_back(steps);
    events.push_back("wait " + std::to_string(steps));
  }
  void onEndProgram() override { events.push_back("end"); }
};

// A Display on a virtual clock with an observer attached.
struct Machine {
  explicit Machine(std::vector<ScheduledKey> keys = {}, std::optional<RunMoment> stop = {})
      : backend(std::move(keys), stop), display(backend) {
    display.setObserver(&recorder);
  }
  HeadlessBackend backend;
  Display display;
  Recorder recorder;
};

// Keys waiting at poll number `poll`, in order.
inline std::vector<ScheduledKey> keysAtPoll(std::int64_t poll, std::vector<KeyCode> codes) {
  std::vector<ScheduledKey> keys;
  for (auto& code : codes) keys.push_back({RunMoment::poll(poll), code});
  return keys;
}

}  // namespace ornament::testing
