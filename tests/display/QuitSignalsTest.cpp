#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <future>

#include "display/QuitSignals.h"

namespace ornament {
namespace {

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
    QuitSignals signals([&] { woken.set_value(); });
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

TEST(QuitSignals, TheFirstSignalDecidesAndEachNewLifeStartsClear) {
  {
    QuitSignals signals([] {});
    std::raise(SIGTERM);
    std::raise(SIGINT);
    ASSERT_EQ(QuitSignals::status(), 128 + SIGTERM);
  }
  QuitSignals again([] {});
  EXPECT_EQ(QuitSignals::status(), std::nullopt);
}

}  // namespace
}  // namespace ornament
