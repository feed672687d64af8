#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <future>
#include <optional>
#include <thread>

#include "display/QuitSignals.h"

namespace ornament {
namespace {

// The watchdog would end the test's process a moment after each signal.
constexpr QuitSignals::Watchdog kNoWatchdog{false, nullptr};

volatile std::sig_atomic_t previousHandlerRan = 0;
void previousHandler(int) {
  previousHandlerRan = 1;
}

class QuitSignalsTest : public ::testing::TestWithParam<int> {};

TEST_P(QuitSignalsTest, NotesTheShellsStatusWakesTheWaiterAndGivesTheSignalBackAfterwards) {
  const int signal = GetParam();
  std::signal(signal, previousHandler);
  previousHandlerRan = 0;
  {
    std::promise<void> woken;
    QuitSignals signals([&] { woken.set_value(); }, kNoWatchdog);
    EXPECT_EQ(QuitSignals::status(), std::nullopt);
    std::raise(signal);
    EXPECT_EQ(QuitSignals::status(), 128 + signal);
    // Only a guard against hanging: the wake-up comes from another thread.
    EXPECT_EQ(woken.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(previousHandlerRan, 0);
  }
  std::raise(signal);
  EXPECT_EQ(previousHandlerRan, 1);
  std::signal(signal, SIG_DFL);
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitSignalsTest,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT));

TEST_P(QuitSignalsTest, ASignalTheParentIgnoredStaysIgnored) {
  const int signal = GetParam();
  std::signal(signal, SIG_IGN);
  {
    QuitSignals signals([] {}, kNoWatchdog);
    std::raise(signal);
    EXPECT_EQ(QuitSignals::status(), std::nullopt);
    struct sigaction now {};
    sigaction(signal, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
  }
  struct sigaction after {};
  sigaction(signal, nullptr, &after);
  EXPECT_EQ(after.sa_handler, SIG_IGN);
  std::signal(signal, SIG_DFL);
}

TEST(QuitSignals, TheFirstSignalDecidesAndEachNewLifeStartsClear) {
  {
    QuitSignals signals([] {}, kNoWatchdog);
    std::raise(SIGTERM);
    std::raise(SIGINT);
    ASSERT_EQ(QuitSignals::status(), 128 + SIGTERM);
  }
  QuitSignals again([] {}, kNoWatchdog);
  EXPECT_EQ(QuitSignals::status(), std::nullopt);
}

void sayLastWords() {
  const char words[] = "last resort\n";
  [[maybe_unused]] auto written = write(STDERR_FILENO, words, sizeof words - 1);
}

class QuitWatchdogTest : public ::testing::TestWithParam<int> {};

// A program stuck where it cannot hear the quit (in a call to a stopped X
// server) still ends with the shell's status for the signal, soon, after
// its last resort, and even once the signals' object is gone (the stuck part
// may be the backend's teardown).
TEST_P(QuitWatchdogTest, EndsAStuckProgramWithTheSignalsStatus) {
  const int signal = GetParam();
  EXPECT_EXIT(
      {
        std::optional<QuitSignals> signals;
        signals.emplace([] {}, QuitSignals::Watchdog{true, sayLastWords});
        std::raise(signal);
        signals.reset();
        std::this_thread::sleep_for(std::chrono::seconds(60));  // stuck
        std::exit(0);
      },
      ::testing::ExitedWithCode(128 + signal), "last resort");
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitWatchdogTest,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT));

}  // namespace
}  // namespace ornament
