// A storm of desktop changes: one application per frame, the latest value.
#include "shell/desktop/coalesced_value.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "shell/desktop/color_scheme.hpp"

namespace {

using shell::desktop::CoalescedValue;
using shell::desktop::ColorScheme;

TEST(CoalescedValue, OneApplicationPerFrameWithTheLatestValue) {
  struct Case {
    const char* name;
    std::vector<std::vector<ColorScheme>> frames;  // values offered before each frame
    std::vector<std::optional<ColorScheme>> applied;
    // How many offers returned true, that is, asked the caller to schedule a frame.
    int scheduled;
  };
  constexpr auto dark = ColorScheme::prefer_dark;
  constexpr auto light = ColorScheme::prefer_light;
  std::vector<ColorScheme> storm;
  // The last index, 19999, is odd, so the storm ends on light, the value its frame must apply.
  for (int i = 0; i < 20000; ++i) storm.push_back(i % 2 == 0 ? dark : light);
  const Case cases[] = {
      {"one change", {{dark}}, {dark}, 1},
      {"20,000 alternating changes, light last", {storm}, {light}, 1},
      {"a storm over three frames", {storm, storm, {dark}}, {light, light, dark}, 3},
      {"a frame with nothing offered applies nothing", {{dark}, {}}, {dark, std::nullopt}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CoalescedValue<ColorScheme> value;
    std::vector<std::optional<ColorScheme>> applied;
    int scheduled = 0;
    for (const auto& frame : c.frames) {
      // Only the first offer since the last take returns true: 20,000 offers in one frame add 1.
      for (ColorScheme offered : frame) scheduled += value.offer(offered) ? 1 : 0;
      // Taking empties the value, so the next frame's first offer schedules again, and a frame
      // without offers yields nullopt rather than the old value.
      applied.push_back(value.take());
    }
    EXPECT_EQ(applied, c.applied);
    EXPECT_EQ(scheduled, c.scheduled);
  }
}

}  // namespace
