// A timeline output started later in the run.

#include <gtest/gtest.h>

#include "record/TimelineFrom.h"

namespace ornament {
namespace {

// Hears what an output hears: each picture by its first pixel.
struct Heard {
  struct Event {
    Ticks at;
    int marker;
    bool playback;
    friend bool operator==(const Event&, const Event&) = default;
  };
  std::vector<Event> events;
  Ticks end = -1;
};

struct Listener : Output {
  explicit Listener(Heard& heard) : heard(heard) {}
  bool followsRun() const override { return true; }
  void show(Ticks at, const Page& picture, bool playback) override {
    heard.events.push_back({at, picture[0], playback});
  }
  Status finish(const RunEnd& end) override {
    heard.end = end.at;
    return {};
  }
  Heard& heard;
};

// The output heard through a start at `start`.
TimelineFrom from(Ticks start, Heard& heard) {
  return TimelineFrom(start, std::make_unique<Listener>(heard));
}

const Screen kScreen;

RunEnd endAt(Ticks at) {
  return {kScreen, 23, at};
}

Page marked(int marker) {
  Page page{};
  page[0] = std::uint8_t(marker);
  return page;
}

TEST(TimelineFrom, OpensOnThePictureOfItsStartAndCountsFromThere) {
  Heard heard;
  TimelineFrom later = from(100, heard);
  later.show(0, marked(1), false);
  later.show(60, marked(2), false);  // shown at the start
  later.show(130, marked(3), false);
  later.show(170, marked(4), true);
  EXPECT_TRUE(later.finish(endAt(250)));
  const std::vector<Heard::Event> want = {{0, 2, false}, {30, 3, false}, {70, 4, true}};
  EXPECT_EQ(heard.events, want);
  EXPECT_EQ(heard.end, 150);
}

// A change at the very start moment is what the start shows; one just after
// is the first change the output hears.
TEST(TimelineFrom, AChangeAtTheStartIsTheFirstPicture) {
  Heard heard;
  TimelineFrom later = from(100, heard);
  later.show(0, marked(1), false);
  later.show(100, marked(2), true);
  later.show(101, marked(3), true);
  EXPECT_TRUE(later.finish(endAt(200)));
  const std::vector<Heard::Event> want = {{0, 2, true}, {1, 3, true}};
  EXPECT_EQ(heard.events, want);
  EXPECT_EQ(heard.end, 100);
}

// A run that ends with nothing after the start is refused, and the output,
// never begun, is not finished.
TEST(TimelineFrom, ARunEndingBeforeTheStartIsRefused) {
  for (Ticks end : {Ticks(50), Ticks(100)}) {
    Heard heard;
    TimelineFrom later = from(100, heard);
    later.show(0, marked(1), false);
    const Status problem = later.finish(endAt(end));
    ASSERT_FALSE(problem);
    EXPECT_EQ(problem.error().rfind("--from 0.010s: the run ended before it", 0), 0u)
        << problem.error();
    EXPECT_TRUE(heard.events.empty());
    EXPECT_EQ(heard.end, -1);
  }
}

}  // namespace
}  // namespace ornament
