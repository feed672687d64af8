#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/HeadlessBackend.h"

namespace ornament {
namespace {

// Polls once and returns the keys that arrived for it, oldest first.
std::vector<KeyCode> poll(HeadlessBackend& backend) {
  KeyBuffer keys;
  backend.collectKeys(keys);
  std::vector<KeyCode> arrived;
  while (!keys.empty()) arrived.push_back(keys.take());
  return arrived;
}

TEST(HeadlessBackend, KeysArriveAtTheirPollOrTimeInOrderTypedKeysFirst) {
  // Given out of order; equal moments keep the order they were given in.
  HeadlessBackend backend({{RunMoment::poll(2), "b"},
                           {RunMoment::time(100), "t2"},
                           {RunMoment::poll(1), "a"},
                           {RunMoment::time(50), "t1"},
                           {RunMoment::poll(2), "c"},
                           {RunMoment::time(100), "t3"}},
                          std::nullopt);
  KeyBuffer ignored;
  EXPECT_EQ(poll(backend), (std::vector<KeyCode>{"a"}));
  backend.waitUntil(60, ignored);
  EXPECT_TRUE(ignored.empty());
  // By the second poll t1 was typed; t2 and t3 are still in the future.
  EXPECT_EQ(poll(backend), (std::vector<KeyCode>{"t1", "b", "c"}));
  backend.waitUntil(100, ignored);
  EXPECT_EQ(poll(backend), (std::vector<KeyCode>{"t2", "t3"}));
  EXPECT_EQ(poll(backend), std::vector<KeyCode>{});
  EXPECT_EQ(backend.pollCount(), 4);
}

TEST(HeadlessBackend, TheClockMovesOnlyForwardAndOnlyByWaiting) {
  HeadlessBackend backend({}, std::nullopt);
  KeyBuffer keys;
  EXPECT_EQ(backend.now(), 0);
  backend.waitUntil(500, keys);
  EXPECT_EQ(backend.now(), 500);
  backend.waitUntil(200, keys);  // a deadline already passed: no wait
  EXPECT_EQ(backend.now(), 500);
  poll(backend);
  EXPECT_EQ(backend.now(), 500);
  EXPECT_EQ(backend.quitRequested(), std::nullopt);
}

TEST(HeadlessBackend, StopsAtItsPollBeforeThatPollsKeys) {
  HeadlessBackend backend({{RunMoment::poll(3), "late"}, {RunMoment::poll(2), "seen"}},
                          RunMoment::poll(3));
  EXPECT_EQ(poll(backend), std::vector<KeyCode>{});
  EXPECT_EQ(poll(backend), (std::vector<KeyCode>{"seen"}));
  KeyBuffer keys;
  EXPECT_THROW(backend.collectKeys(keys), PowerOff);
  EXPECT_TRUE(keys.empty());
}

TEST(HeadlessBackend, StopsAtItsTimeWithTheClockThereNotAtTheDeadline) {
  HeadlessBackend backend({}, RunMoment::time(1000));
  KeyBuffer keys;
  backend.waitUntil(999, keys);
  EXPECT_EQ(backend.now(), 999);
  EXPECT_THROW(backend.waitUntil(5000, keys), PowerOff);
  EXPECT_EQ(backend.now(), 1000);
}

}  // namespace
}  // namespace ornament
