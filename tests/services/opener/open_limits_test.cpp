// The opening limits against a clock the test moves.
#include "services/opener/open_limits.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;
using services::opener::OpenLimits;
using services::opener::OpenLimitSettings;
using services::opener::TokenBucket;

class OpenLimitsTest : public testing::Test {
 protected:
  OpenLimits limits(OpenLimitSettings settings = {}) {
    return OpenLimits(settings, [this] { return now_; });
  }
  // Admits `address` and lets its process end at once.
  static bool open(OpenLimits& limits, const std::string& address) {
    if (!limits.admit(address)) return false;
    limits.finished(address);
    return true;
  }
  TokenBucket::Clock::time_point now_{std::chrono::hours(1000)};
};

TEST_F(OpenLimitsTest, ABurstThenOneASecond) {
  OpenLimits l = limits();
  struct Step {
    TokenBucket::Clock::duration advance;
    int opens;     // tried, each with a new address whose process ends at once
    int admitted;  // of those
  };
  const Step steps[] = {
      {0s, 7, 5},      // the burst
      {999ms, 1, 0},   // not yet a whole second
      {1ms, 2, 1},     // one token a second
      {2500ms, 3, 2},  // two whole seconds; the half carries over
      {500ms, 1, 1},   // ... and completes a third
      {1h, 9, 5},      // idle time earns no more than the burst
      {-30min, 1, 0},  // a clock that goes back mints nothing
      {1s, 1, 1},      // and holds nothing up once it goes on
  };
  int address = 0;
  for (const Step& step : steps) {
    now_ += step.advance;
    int admitted = 0;
    for (int i = 0; i < step.opens; ++i) {
      if (open(l, "https://outside.example/" + std::to_string(address++))) ++admitted;
    }
    EXPECT_EQ(admitted, step.admitted)
        << "after " << std::chrono::duration<double>(step.advance).count() << " s";
  }
}

TEST_F(OpenLimitsTest, OneProcessPerAddressAndAFewInAll) {
  OpenLimits l = limits({.burst = 100, .refill_interval = 1s, .max_running = 3});
  EXPECT_TRUE(l.admit("https://a.example/"));
  // The same address while its process runs: dropped, and no token spent.
  for (int i = 0; i < 200; ++i) EXPECT_FALSE(l.admit("https://a.example/"));
  EXPECT_TRUE(l.admit("https://b.example/"));
  EXPECT_TRUE(l.admit("https://c.example/"));
  EXPECT_FALSE(l.admit("https://d.example/")) << "three are running";
  EXPECT_EQ(l.running(), 3u);

  l.finished("https://a.example/");
  EXPECT_TRUE(l.admit("https://d.example/"));
  EXPECT_FALSE(l.admit("https://a.example/")) << "three are running again";
  l.finished("https://d.example/");
  EXPECT_TRUE(l.admit("https://a.example/")) << "its earlier process has ended";
  // 5 admitted so far; the refusals above took nothing from the bucket.
  l.finished("https://a.example/");
  for (int i = 0; i < 95; ++i) EXPECT_TRUE(open(l, "https://e.example/" + std::to_string(i)));
  EXPECT_FALSE(open(l, "https://f.example/"));
}

}  // namespace
