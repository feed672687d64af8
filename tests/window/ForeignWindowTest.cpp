// The window ids a screensaver is given, as XScreenSaver and xwininfo write
// them.
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "display/window/ForeignWindow.h"

namespace ornament {
namespace {

// `id` is empty where the text must be refused. The parse takes the whole text or nothing: "12ab"
// gives no id, not 12.
struct IdCase {
  std::string_view text;
  std::optional<unsigned long> id;
};

TEST(ForeignWindow, WindowIdsInHexAndDecimal) {
  // 0x1e00007 and 31457287 are one number, so both notations must lead to the same id.
  const IdCase cases[] = {
      {"0x1e00007", 0x1e00007}, {"0X1E00007", 0x1e00007},
      {"31457287", 31457287},   {"0x", std::nullopt},
      {"", std::nullopt},       {"0", std::nullopt},  // None: no window
      {"0x0", std::nullopt},    {"12ab", std::nullopt},
      {"0x12g", std::nullopt},  {"-5", std::nullopt},
      {" 5", std::nullopt},     {"0x1ffffffffffffffffff", std::nullopt},  // too large
  };
  for (const IdCase& c : cases) EXPECT_EQ(parseXWindowId(c.text), c.id) << "'" << c.text << "'";
}

TEST(ForeignWindow, OnlyX11CanDrawIntoAnXWindow) {
  DesktopEnvironment both{std::nullopt, "wayland-0", ":0"};
  // Stops the test on an empty result, since the next line dereferences it.
  ASSERT_TRUE(foreignWindowDrivers(both));
  EXPECT_EQ(*foreignWindowDrivers(both), "x11");
  DesktopEnvironment waylandOnly{std::nullopt, "wayland-0", std::nullopt};
  EXPECT_FALSE(foreignWindowDrivers(waylandOnly));
}

}  // namespace
}  // namespace ornament
