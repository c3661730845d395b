// The limit on lines that any frame can trigger, on an injected clock.
#include "bridge/line_limiter.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/messages.hpp"

namespace {

using namespace std::chrono_literals;
using Time = std::chrono::steady_clock::time_point;

// The limiter's two lambdas hold this, so a Log must not be copied or moved, and limiter comes
// after the members they use. A test moves time by changing now.
struct Log {
  Time now{};
  std::vector<std::string> lines;
  bridge::LineLimiter limiter{[this](std::string_view line) { lines.emplace_back(line); }, 3,
                              [this] { return now; }};
};

TEST(LineLimiter, AFloodWritesAFewLinesASecondThenHowManyWereLeftOut) {
  Log log;
  for (int i = 0; i < 20000; ++i) log.limiter.report("mismatch");
  EXPECT_EQ(log.lines, std::vector<std::string>(3, "mismatch"));

  log.now += 1s;
  log.limiter.report("mismatch");
  // Three lines from the flood, the count and the new line make five; 20000 reports less the 3
  // written leave 19997.
  ASSERT_EQ(log.lines.size(), 5u);
  EXPECT_EQ(log.lines[3], bridge::messages::lines_left_out(19997));
  EXPECT_EQ(log.lines[4], "mismatch");
}

TEST(LineLimiter, LinesWithinTheRateAllPass) {
  Log log;
  for (int second = 0; second < 5; ++second) {
    for (int i = 0; i < 3; ++i) log.limiter.report("line");
    log.now += 1s;
  }
  EXPECT_EQ(log.lines.size(), 15u);
}

TEST(LineLimiter, TheWindowIsOneSecondFromItsFirstLine) {
  Log log;
  log.now += 500ms;
  for (int i = 0; i < 4; ++i) log.limiter.report("line");  // one left out
  log.now += 999ms;
  log.limiter.report("line");  // same window: left out
  EXPECT_EQ(log.lines.size(), 3u);
  // The window opened at 500 ms, so 1499 ms was still inside it and 1500 ms starts the next. The
  // count covers both lines left out, the fourth of the burst and the one at 1499 ms.
  log.now += 1ms;
  log.limiter.report("line");
  EXPECT_EQ(log.lines.size(), 5u);
  EXPECT_EQ(log.lines[3], bridge::messages::lines_left_out(2));
}

}  // namespace
