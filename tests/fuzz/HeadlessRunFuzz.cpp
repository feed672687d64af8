// Whole headless runs of the program driven by arbitrary key scripts: keys at
// arbitrary polls and moments, floods, every key code, long runs of one key.
// Every run ends (by Esc, by Enter, or at its stop), the type-ahead never
// holds more than it may, and the same keys give the same run twice.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <optional>
#include <vector>

#include "display/Display.h"
#include "display/DisplayObserver.h"
#include "display/HeadlessBackend.h"
#include "display/KeyBuffer.h"
#include "frame/Program.h"
#include "ornament/GridDrawer.h"

namespace {

using namespace ornament;

void require(bool holds) {
  if (!holds) std::abort();
}

// The headless backend, checking the type-ahead each time keys arrive.
class CheckedBackend final : public Backend {
 public:
  CheckedBackend(std::vector<ScheduledKey> keys, RunMoment stop) : inner_(std::move(keys), stop) {}
  void show(const Screen& screen) override { inner_.show(screen); }
  void collectKeys(KeyBuffer& keys) override {
    inner_.collectKeys(keys);
    require(keys.size() <= KeyBuffer::kCapacity);
  }
  Ticks now() override { return inner_.now(); }
  void waitUntil(Ticks deadline, KeyBuffer& keys) override {
    inner_.waitUntil(deadline, keys);
    require(keys.size() <= KeyBuffer::kCapacity);
  }
  std::optional<int> quitRequested() override { return inner_.quitRequested(); }

 private:
  HeadlessBackend inner_;
};

// A digest of every event of a run, in order (FNV-1a).
class Digest final : public DisplayObserver {
 public:
  void onPrintText(std::string_view text) override { add('t', text); }
  void onClearScreen(int page) override { add('c', page); }
  void onSetScreenPages(int active, int visible) override { add('s', active, visible); }
  void onSetForeground(int colour) override { add('f', colour); }
  void onSetWindow(float x1, float y1, float x2, float y2) override { add('w', x1, y1, x2, y2); }
  void onPlotPoint(int page, float x, float y, int colour, int px, int py) override {
    add('p', page, x, y, colour, px, py);
  }
  void onCopyPage(int source, int destination) override { add('y', source, destination); }
  void onPollKey(const KeyCode& key) override { add('k', std::string_view(key)); }
  void onPause(std::uint64_t steps) override { add('z', steps); }
  void onEndProgram() override { add('e'); }
  std::uint64_t value() const { return hash_; }

 private:
  void byte(unsigned char b) { hash_ = (hash_ ^ b) * 0x100000001b3ull; }
  template <typename... Values>
  void add(char kind, const Values&... values) {
    byte(static_cast<unsigned char>(kind));
    (bytes(values), ...);
  }
  void bytes(std::string_view text) {
    for (char c : text) byte(static_cast<unsigned char>(c));
    byte(0);
  }
  template <typename T>
  void bytes(const T& value) {
    const auto* raw = reinterpret_cast<const unsigned char*>(&value);
    for (std::size_t i = 0; i < sizeof value; ++i) byte(raw[i]);
  }
  std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

struct Outcome {
  std::uint64_t digest;
  std::optional<int> status;  // empty: switched off at the stop
  bool operator==(const Outcome&) const = default;
};

Outcome run(const std::vector<ScheduledKey>& keys, RunMoment stop) {
  CheckedBackend backend(keys, stop);
  Display display(backend);
  Digest digest;
  display.setObserver(&digest);
  const auto status = runHeadless([&] { return runProgram(display, drawOrnament); });
  // Only Esc and Enter end the program, with status 0.
  require(!status || *status == 0);
  return {digest.value(), status};
}

KeyCode anyKey(FuzzedDataProvider& input) {
  const auto code = input.ConsumeIntegral<std::uint8_t>();
  return input.ConsumeBool() ? extendedKey(code) : characterKey(static_cast<char>(code));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  // The whole drawing takes 16,911 polls and 40.3 s; a stop beyond that
  // leaves playback running until it.
  const RunMoment stop =
      input.ConsumeBool()
          ? RunMoment::poll(input.ConsumeIntegralInRange<std::int64_t>(1, 20000))
          : RunMoment::time(input.ConsumeIntegralInRange<Ticks>(0, 50 * kTicksPerSecond));
  std::vector<ScheduledKey> keys;
  std::int64_t poll = 1;
  Ticks time = 0;
  while (input.remaining_bytes() > 0 && keys.size() < 100000) {
    const bool byPoll = input.ConsumeBool();
    if (byPoll) {
      poll += input.ConsumeIntegralInRange<std::int64_t>(0, 2000);
    } else {
      time += input.ConsumeIntegralInRange<Ticks>(0, 5 * kTicksPerSecond);
    }
    const RunMoment when = byPoll ? RunMoment::poll(poll) : RunMoment::time(time);
    const KeyCode key = anyKey(input);
    // A key held down, or a flood: the same key many times at one moment.
    const int times = input.ConsumeBool() ? 1 : input.ConsumeIntegralInRange(1, 300);
    for (int i = 0; i < times; ++i) keys.push_back({when, key});
  }
  require(run(keys, stop) == run(keys, stop));
  return 0;
}
