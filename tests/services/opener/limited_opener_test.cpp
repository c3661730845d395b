// The road out as the application takes it: targets dropped before any
// process starts, and the limits held by real processes until they are
// reaped.
#include "services/opener/limited_opener.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "thread_reaper.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using services::opener::LimitedOpener;
using services::opener::OpenLimitSettings;
using services::opener::TokenBucket;

const std::vector<std::string> kSchemes = {"https", "http", "mailto", "tel"};

// An open service that notes its argument, then runs until released, like a
// handler that keeps going.
constexpr char kHeldOpener[] = R"(#!/bin/sh
printf '%s\n' "$1" >> "$VEL_HELD_LOG"
while [ ! -e "$VEL_HELD_RELEASE" ]; do sleep 0.02; done
)";

class LimitedOpenerTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vel-limited-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    program_ = dir_ / "held-opener";
    std::ofstream(program_) << kHeldOpener;
    fs::permissions(program_, fs::perms::owner_all);
    setenv("VEL_HELD_LOG", (dir_ / "log").c_str(), 1);
    setenv("VEL_HELD_RELEASE", (dir_ / "release").c_str(), 1);
  }
  void TearDown() override {
    release();
    reaper_.join_all();
    unsetenv("VEL_HELD_LOG");
    unsetenv("VEL_HELD_RELEASE");
    fs::remove_all(dir_);
  }

  void release() { std::ofstream(dir_ / "release") << "\n"; }

  std::vector<std::string> opened() const {
    std::vector<std::string> lines;
    std::ifstream in(dir_ / "log");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
  }

  template <typename Condition>
  static bool eventually(Condition condition) {
    for (int i = 0; i < 1000 && !condition(); ++i) std::this_thread::sleep_for(10ms);
    return condition();
  }

  LimitedOpener make(std::string program, std::size_t max_running) {
    return LimitedOpener(kSchemes,
                         {.burst = 100, .refill_interval = 1s, .max_running = max_running},
                         &TokenBucket::Clock::now, {std::move(program), ""}, reaper_);
  }

  fs::path dir_;
  fs::path program_;
  opener_test::ThreadReaper reaper_;
};

TEST_F(LimitedOpenerTest, OnlyListedAddressesLeaveAndLimitsLastUntilReaped) {
  const LimitedOpener opener = make(program_, 2);
  for (const char* dropped :
       {"file:///home/user/Downloads/evil.desktop", "/home/user/Downloads/evil.desktop",
        "smb://attacker.example/share/evil.desktop", "javascript:1", ""}) {
    opener.open_outside(dropped);
  }
  EXPECT_EQ(reaper_.watched, 0) << "no process for a dropped target";

  opener.open_outside("\nhttps://a.example/\r\n");
  opener.open_outside("https://a.example/");  // running already
  opener.open_outside("mailto:b@outside.example");
  opener.open_outside("https://c.example/");  // two are running
  ASSERT_TRUE(eventually([&] { return opened().size() == 2; }));
  EXPECT_EQ(opened(), (std::vector<std::string>{"https://a.example/", "mailto:b@outside.example"}));
  EXPECT_EQ(reaper_.watched, 2);
  EXPECT_EQ(opener.running(), 2u);

  release();
  ASSERT_TRUE(eventually([&] { return opener.running() == 0; }));
  opener.open_outside("https://a.example/");
  ASSERT_TRUE(eventually([&] { return opened().size() == 3; }));
  EXPECT_EQ(reaper_.watched, 3);
}

TEST_F(LimitedOpenerTest, AFailedStartHoldsNothing) {
  const LimitedOpener opener = make("/nonexistent/xdg-open", 1);
  for (const char* address : {"https://a.example/", "https://a.example/", "https://b.example/"}) {
    opener.open_outside(address);
    EXPECT_EQ(opener.running(), 0u) << address;
  }
}

}  // namespace
