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

#include "recording_activation.hpp"
#include "shell/initiator.hpp"
#include "thread_reaper.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using services::opener::LimitedOpener;
using services::opener::OpenLimitSettings;
using services::opener::TokenBucket;
using shell::Initiator;

// Drives LimitedOpener with shell scripts as the open service, so that slots are taken and given
// back by real processes. The fixture's script logs its argument and then loops until a release
// file appears, which lets a test hold processes running while it tries further openings. Results
// arrive through the log, the reaper's watched count and the recording activation, so the tests
// poll or join before comparing what a process leaves behind.
const std::vector<std::string> kSchemes = {"https", "http", "mailto", "tel"};

// An open service that notes its argument, then runs until released, like a
// handler that keeps going.
constexpr char kHeldOpener[] = R"(#!/bin/sh
printf '%s\n' "$1" >> "$VEL_HELD_LOG"
while [ ! -e "$VEL_HELD_RELEASE" ]; do sleep 0.02; done
)";

// Owns a temporary folder with the script, its log and its release file. The script finds the last
// two through environment variables that a started process inherits.
class LimitedOpenerTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name into this array, so it must be a writable buffer and not a
    // pointer to a literal.
    char pattern[] = "/tmp/vel-limited-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    program_ = dir_ / "held-opener";
    // The stream is a temporary that closes at the end of this statement. Were the script still
    // open for writing when it is started, Linux would refuse to execute it.
    std::ofstream(program_) << kHeldOpener;
    fs::permissions(program_, fs::perms::owner_all);
    setenv("VEL_HELD_LOG", (dir_ / "log").c_str(), 1);
    setenv("VEL_HELD_RELEASE", (dir_ / "release").c_str(), 1);
  }
  void TearDown() override {
    // Release has to come before the join: a script still looping would otherwise keep join_all
    // waiting. The folder goes last, when nothing reads or writes it any more.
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
    // Two scripts running at once may append in either order, so the lines are sorted to make
    // comparison stable.
    std::sort(lines.begin(), lines.end());
    return lines;
  }

  template <typename Condition>
  static bool eventually(Condition condition) {
    // Polls up to 1000 times at 10 ms, roughly ten seconds, and returns early once the condition
    // holds.
    for (int i = 0; i < 1000 && !condition(); ++i) std::this_thread::sleep_for(10ms);
    return condition();
  }

  // A burst of 100 is more than these tests use, which leaves the running count and the repeated
  // address as the limits that bite.
  LimitedOpener make(std::string program, std::size_t max_running) {
    return LimitedOpener(kSchemes,
                         {.burst = 100, .refill_interval = 1s, .max_running = max_running},
                         &TokenBucket::Clock::now, {std::move(program), ""}, reaper_, activation_);
  }

  fs::path dir_;
  fs::path program_;
  opener_test::RecordingActivation activation_;
  opener_test::ThreadReaper reaper_;
};

TEST_F(LimitedOpenerTest, OnlyListedAddressesLeaveAndLimitsLastUntilReaped) {
  const LimitedOpener opener = make(program_, 2);
  for (const char* dropped :
       {"file:///home/user/Downloads/evil.desktop", "/home/user/Downloads/evil.desktop",
        "smb://attacker.example/share/evil.desktop", "javascript:1", ""}) {
    opener.open_outside(dropped, Initiator::user);
  }
  EXPECT_EQ(reaper_.watched, 0) << "no process for a dropped target";

  // The line ends around the address are stripped before it is compared, so the next call names
  // the same address and is dropped as a repeat.
  opener.open_outside("\nhttps://a.example/\r\n", Initiator::user);
  opener.open_outside("https://a.example/", Initiator::user);  // running already
  opener.open_outside("mailto:b@outside.example", Initiator::user);
  opener.open_outside("https://c.example/", Initiator::user);  // two are running
  // A process counts as running before its script has written anything, so the log is waited for
  // rather than read at once.
  ASSERT_TRUE(eventually([&] { return opened().size() == 2; }));
  EXPECT_EQ(opened(), (std::vector<std::string>{"https://a.example/", "mailto:b@outside.example"}));
  EXPECT_EQ(reaper_.watched, 2);
  EXPECT_EQ(opener.running(), 2u);
  // A token for each start only: a dropped opening asks the desktop nothing.
  EXPECT_EQ(activation_.programs(), (std::vector<std::string>(2, program_.string())));

  // The release file stays in place, so the process started below logs its address and ends
  // without being held.
  release();
  ASSERT_TRUE(eventually([&] { return opener.running() == 0; }));
  opener.open_outside("https://a.example/", Initiator::user);
  ASSERT_TRUE(eventually([&] { return opened().size() == 3; }));
  EXPECT_EQ(reaper_.watched, 3);
  EXPECT_EQ(activation_.programs().size(), 3u);
  EXPECT_TRUE(activation_.failed().empty());
}

TEST_F(LimitedOpenerTest, AFailedStartHoldsNothing) {
  const LimitedOpener opener = make("/nonexistent/xdg-open", 1);
  for (const char* address : {"https://a.example/", "https://a.example/", "https://b.example/"}) {
    opener.open_outside(address, Initiator::page);
    // Read without waiting: a failed start must give its slot back before open_outside returns.
    // With room for one process, a slot kept by the first address would block the others.
    EXPECT_EQ(opener.running(), 0u) << address;
  }
}

// Which openings carry a token, and what the desktop is told when the
// launch it issued one for starts nothing. Each row opens one address.
TEST_F(LimitedOpenerTest, OnlyTheUsersOpeningsCarryATokenAndFailuresAreReported) {
  const fs::path env_log = dir_ / "env";
  const fs::path reporting = dir_ / "reporting-opener";
  // Notes the address and the token it got, then exits with VEL_EXIT.
  std::ofstream(reporting)
      << "#!/bin/sh\nprintf '%s %s\\n' \"$1\" \"${DESKTOP_STARTUP_ID:-none}\" >> '"
      << env_log.string() << "'\nexit \"${VEL_EXIT:-0}\"\n";
  fs::permissions(reporting, fs::perms::owner_all);
  struct Row {
    const char* name;
    std::string program;
    Initiator initiator;
    const char* issued;  // null: numbered tokens
    const char* exit;
    std::vector<std::string> asked;   // programs the desktop was asked a token for
    std::vector<std::string> seen;    // what the program noted
    std::vector<std::string> failed;  // tokens reported as failed launches
  };
  const std::string program = reporting.string();
  const std::string missing = "/nonexistent/xdg-open";
  // The last row's token is issued but cannot be put into an environment. The program still
  // starts, sees none and exits 0, and the token is nevertheless reported as failed because no
  // program received it.
  const Row rows[] = {
      {"user",
       program,
       Initiator::user,
       nullptr,
       "0",
       {program},
       {"https://a.example/ token-1"},
       {}},
      {"page", program, Initiator::page, nullptr, "0", {}, {"https://a.example/ none"}, {}},
      {"handler failed",
       program,
       Initiator::user,
       nullptr,
       "4",
       {program},
       {"https://a.example/ token-1"},
       {"token-1"}},
      {"no program", missing, Initiator::user, nullptr, "0", {missing}, {}, {"token-1"}},
      {"token with a line end",
       program,
       Initiator::user,
       "x\nDESKTOP_STARTUP_ID=y",
       "0",
       {program},
       {"https://a.example/ none"},
       {"x\nDESKTOP_STARTUP_ID=y"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The script appends to this log, so lines of the previous row would otherwise be counted
    // again.
    fs::remove(env_log);
    setenv("VEL_EXIT", row.exit, 1);
    // A new recorder for every row starts the numbering again at token-1, which the expected
    // values rely on.
    opener_test::RecordingActivation activation;
    if (row.issued != nullptr) activation.issue(row.issued);
    const LimitedOpener opener(kSchemes, {}, &TokenBucket::Clock::now, {row.program, ""}, reaper_,
                               activation);
    opener.open_outside("https://a.example/", row.initiator);
    ASSERT_TRUE(eventually([&] { return opener.running() == 0; }));
    // The running count alone does not show that the reaper's threads are finished; joining them
    // settles the records before they are compared.
    reaper_.join_all();
    std::vector<std::string> seen;
    // In the row without a program this file does not exist; the stream then fails to open and
    // seen stays empty, as expected there.
    std::ifstream in(env_log);
    for (std::string line; std::getline(in, line);) seen.push_back(line);
    EXPECT_EQ(activation.programs(), row.asked);
    EXPECT_EQ(seen, row.seen);
    EXPECT_EQ(activation.failed(), row.failed);
  }
  unsetenv("VEL_EXIT");
}

}  // namespace
