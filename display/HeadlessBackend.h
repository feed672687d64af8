#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "display/Backend.h"

namespace ornament {

// When something happens in a headless run: at the n-th key poll (counting
// from 1) or at a moment of the virtual clock.
struct RunMoment {
  enum class Kind { Poll, Time };
  Kind kind;
  std::int64_t value;  // the poll's number, or the time in ticks

  static RunMoment poll(std::int64_t n) { return {Kind::Poll, n}; }
  static RunMoment time(Ticks t) { return {Kind::Time, t}; }
};

struct ScheduledKey {
  RunMoment when;
  KeyCode key;
};

// Thrown when a headless run reaches its stop moment: the machine is switched
// off there, so nothing more happens, not even the end of the program.
struct PowerOff {};

// Runs `program`, the whole program on a display whose backend is headless,
// until it ends or the machine is switched off at the backend's stop: the
// program's exit status, or nothing when it was switched off.
std::optional<int> runHeadless(const std::function<int()>& program);

// Shows nothing and runs the clock virtually: waiting takes no real time, so
// a run is as fast as the machine allows and the same every time.
class HeadlessBackend : public Backend {
 public:
  HeadlessBackend(std::vector<ScheduledKey> keys, std::optional<RunMoment> stop);

  void show(const Screen&) override {}
  void collectKeys(KeyBuffer& keys) override;
  Ticks now() override { return now_; }
  void waitUntil(Ticks deadline, KeyBuffer& keys) override;
  std::optional<int> quitRequested() override { return std::nullopt; }

  std::int64_t pollCount() const { return polls_; }

 private:
  std::vector<ScheduledKey> timedKeys_;   // by time, stable
  std::vector<ScheduledKey> polledKeys_;  // by poll number, stable
  std::size_t nextTimed_ = 0;
  std::size_t nextPolled_ = 0;
  std::optional<RunMoment> stop_;
  Ticks now_ = 0;
  std::int64_t polls_ = 0;
};

}  // namespace ornament
