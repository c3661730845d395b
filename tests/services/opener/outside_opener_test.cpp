// The outside opener against real processes: the programs of the system and a
// recording script that stands in for the open service.
#include "services/opener/outside_opener.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "services/opener/messages.hpp"
#include "services/opener/wait_status.hpp"
#include "shell/child_reaper.hpp"
#include "shell/launch_activation.hpp"
#include "thread_reaper.hpp"

namespace {

namespace fs = std::filesystem;
using services::opener::OpenerSettings;
using services::opener::OpenResult;
using services::opener::OutsideOpener;
namespace messages = services::opener::messages;

// Starts real processes through OutsideOpener, both by the blocking open_outside_and_wait and by
// open_outside, which reports through a completion. Either a system program supplies a chosen exit
// status or signal, or the recording script named here writes down its arguments, streams, signal
// masks and environment. The fixture tells the script where to write through VEL_OPENER_RECORD and
// parses the file afterwards. A test must therefore let the process end before it reads the
// record, and remove the record between runs that share a folder.
const std::string kRecordingOpener =
    std::string(VEL_SOURCE_DIR) + "/tests/services/opener/recording_opener.sh";

using opener_test::ThreadReaper;

// A private folder and the record the recording opener writes into it.
class OutsideOpenerTest : public testing::Test {
 protected:
  // The two optional variables are cleared as well, so that a value set outside this test cannot
  // change what the script does.
  void SetUp() override {
    // mkdtemp replaces the X characters in place, hence a writable array.
    char pattern[] = "/tmp/vel-opener-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    record_ = dir_ / "record";
    setenv("VEL_OPENER_RECORD", record_.c_str(), 1);
    unsetenv("VEL_OPENER_EXIT");
    unsetenv("VEL_LEAKED_FD");
  }
  void TearDown() override {
    // Joined first, because a child that is still running may yet write its record into the folder
    // removed below.
    reaper_.join_all();
    unsetenv("VEL_OPENER_RECORD");
    unsetenv("VEL_OPENER_EXIT");
    unsetenv("VEL_LEAKED_FD");
    fs::remove_all(dir_);
  }

  // The script writes the record when it runs, so a missing file is the evidence that no process
  // was started.
  bool recorded() const { return fs::exists(record_); }

  // The record as key -> values, in order ("arg" repeats).
  std::multimap<std::string, std::string> record() const {
    // A multimap keeps equal keys in the order they were inserted, which preserves the order of
    // the repeated "arg" lines.
    std::multimap<std::string, std::string> fields;
    std::ifstream in(record_);
    for (std::string line; std::getline(in, line);) {
      const auto separator = line.find_first_of("=:");
      if (separator == std::string::npos) continue;
      std::string value = line.substr(separator + 1);
      // For an empty value the search returns npos, and erasing that many characters from an empty
      // string is harmless, so an empty argument survives as "".
      value.erase(0, value.find_first_not_of(" \t"));
      fields.emplace(line.substr(0, separator), value);
    }
    return fields;
  }

  std::vector<std::string> recorded_arguments() const {
    std::vector<std::string> arguments;
    // Kept in a local because record() returns by value and the iterators below point into it.
    const auto fields = record();
    auto [begin, end] = fields.equal_range("arg");
    for (auto it = begin; it != end; ++it) arguments.push_back(it->second);
    return arguments;
  }

  std::string field(const std::string& key) const {
    const auto fields = record();
    const auto it = fields.find(key);
    // A key that was not recorded yields a marker of its own, distinct from an empty value and
    // from the "<unset>" that the token test expects.
    return it == fields.end() ? "<missing>" : it->second;
  }

  fs::path dir_;
  fs::path record_;
  ThreadReaper reaper_;
};

TEST_F(OutsideOpenerTest, ExitStatusDecidesTheResult) {
  struct Case {
    OpenerSettings settings;
    std::string text;
    std::string error;  // empty: success
  };
  // The file exists but has no execute bit, so starting it fails with a different system error
  // than a path that does not exist.
  const fs::path not_executable = dir_ / "not-executable";
  std::ofstream(not_executable) << "#!/bin/sh\n";
  fs::permissions(not_executable, fs::perms::owner_read | fs::perms::owner_write);
  // With "-c" in the separator's place the text becomes the shell's script, so a row can pick its
  // own ending: "exit 3" gives status 3, and "kill -9 $$" makes the shell kill itself by signal 9.
  const Case cases[] = {
      {{"/bin/true", ""}, "https://example.com/", ""},
      {{"/bin/false", ""},
       "https://example.com/",
       R"(Launcher "/bin/false" "https://example.com/" failed with exit status: 1)"},
      {{"/bin/sh", "-c"},
       "exit 3",
       R"(Launcher "/bin/sh" "-c" "exit 3" failed with exit status: 3)"},
      {{"/bin/sh", "-c"},
       "kill -9 $$",
       R"(Launcher "/bin/sh" "-c" "kill -9 $$" failed with signal: 9 (SIGKILL))"},
      {{"/bin/sh", "-c"},
       "kill -TERM $$",
       R"(Launcher "/bin/sh" "-c" "kill -TERM $$" failed with signal: 15 (SIGTERM))"},
      // Failing to start gives the system's own text, not a launcher message.
      {{"/nonexistent/xdg-open", ""}, "https://example.com/", "No such file or directory"},
      {{not_executable, ""}, "https://example.com/", "Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings.program + " " + c.text);
    const OutsideOpener opener(c.settings, reaper_);
    const OpenResult result = opener.open_outside_and_wait(c.text);
    if (c.error.empty()) {
      EXPECT_TRUE(result.has_value()) << result.error();
    } else {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error(), c.error);
    }
  }
  EXPECT_EQ(reaper_.watched, 0) << "the blocking form reaps its own child";
}

TEST_F(OutsideOpenerTest, RefusedTextsStartNoProcess) {
  const OutsideOpener no_separator({kRecordingOpener, ""}, reaper_);
  // The last text gives its length because a plain literal would stop at the NUL: 18 bytes of
  // address, 1 NUL and 6 bytes of "--help" make 25.
  for (const std::string& text : {std::string("--help"), std::string("-"), std::string("--version"),
                                  std::string("https://a.example/\0--help", 25)}) {
    SCOPED_TRACE(testing::PrintToString(text));
    const OpenResult result = no_separator.open_outside_and_wait(text);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), text.find('\0') == std::string::npos ? messages::refused_option_like
                                                                   : messages::refused_nul_byte);

    std::promise<OpenResult> done;
    no_separator.open_outside(text, [&](OpenResult r) { done.set_value(std::move(r)); });
    auto future = done.get_future();
    // A wait of zero seconds passes only if the completion has already run, on this thread or
    // another, by the time open_outside is back.
    ASSERT_EQ(future.wait_for(std::chrono::seconds(0)), std::future_status::ready)
        << "a refusal is reported before open_outside returns";
    EXPECT_FALSE(future.get().has_value());
  }
  EXPECT_FALSE(recorded());
  EXPECT_EQ(reaper_.watched, 0);

  const OutsideOpener with_separator({kRecordingOpener, "--"}, reaper_);
  // A separator lifts the refusal of leading hyphens but not that of a NUL byte.
  EXPECT_FALSE(with_separator.open_outside_and_wait(std::string("a\0b", 3)).has_value());
  EXPECT_FALSE(recorded());
}

TEST_F(OutsideOpenerTest, TheTextArrivesAsOneArgument) {
  struct Case {
    std::string separator;
    std::string text;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {"",
       "https://example.com/a b?q='x'&r=\"y\"#$(id)",
       {"https://example.com/a b?q='x'&r=\"y\"#$(id)"}},
      {"", "", {""}},
      {"", "mailto:a@b.c", {"mailto:a@b.c"}},
      {"--", "--help", {"--", "--help"}},
      {"--", "https://example.com/", {"--", "https://example.com/"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.separator + " " + c.text);
    const OutsideOpener opener({kRecordingOpener, c.separator}, reaper_);
    ASSERT_TRUE(opener.open_outside_and_wait(c.text).has_value());
    // The count is checked beside the list, so a text that had been split into several arguments
    // shows up in both.
    EXPECT_EQ(field("argc"), std::to_string(c.arguments.size()));
    EXPECT_EQ(recorded_arguments(), c.arguments);
    // Without this, a row whose script recorded nothing could pass on the record of the row
    // before.
    fs::remove(record_);
  }
}

// Bit n - 1 of the mask stands for signal n. Where SIGUSR1 is 10, as on x86 Linux, it is bit 9, so
// a mask of 200 in hexadecimal means that it is blocked.
bool signal_in_mask(const std::string& hex_mask, int signal_number) {
  const unsigned long long mask = std::stoull(hex_mask, nullptr, 16);
  return (mask >> (signal_number - 1)) & 1u;
}

// The child must not inherit what the application's main thread has set up
// for itself: blocked or ignored signals, descriptors, terminal streams.
TEST_F(OutsideOpenerTest, ChildStartsClean) {
  sigset_t block_usr1;
  sigset_t previous_mask;
  sigemptyset(&block_usr1);
  sigaddset(&block_usr1, SIGUSR1);
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &block_usr1, &previous_mask), 0);
  struct sigaction ignore {};
  struct sigaction previous_action {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(sigaction(SIGUSR2, &ignore, &previous_action), 0);
  const int leaked = open("/dev/zero", O_RDONLY);  // deliberately without O_CLOEXEC
  // A number below 3 would be one of the standard streams, which are checked separately, and the
  // "leaked" field would then say nothing about inherited descriptors.
  ASSERT_GE(leaked, 3);
  setenv("VEL_LEAKED_FD", std::to_string(leaked).c_str(), 1);
  const fs::path previous_cwd = fs::current_path();
  // Moved away from the usual directory so that the "cwd" field can prove inheritance and not just
  // a fixed default.
  fs::current_path(dir_);

  const OutsideOpener opener({kRecordingOpener, ""}, reaper_);
  const OpenResult result = opener.open_outside_and_wait("https://example.com/");

  // Everything changed above is put back before the first assertion on the result. A failing
  // ASSERT returns from the test at once and would leave the mask, the ignored signal and the
  // directory altered for later tests.
  fs::current_path(previous_cwd);
  close(leaked);
  sigaction(SIGUSR2, &previous_action, nullptr);
  pthread_sigmask(SIG_SETMASK, &previous_mask, nullptr);

  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(field("stdin"), "/dev/null");
  EXPECT_EQ(field("stdout"), "/dev/null");
  EXPECT_EQ(field("stderr"), "/dev/null");
  // The recorded path may have symbolic links resolved, so the expected one is made canonical too.
  EXPECT_EQ(field("cwd"), fs::canonical(dir_).string()) << "working directory inherited";
  EXPECT_EQ(field("leaked"), "no");
  EXPECT_FALSE(signal_in_mask(field("SigBlk"), SIGUSR1)) << field("SigBlk");
  EXPECT_FALSE(signal_in_mask(field("SigIgn"), SIGUSR2)) << field("SigIgn");
  // The record's location came through the inherited environment.
}

// The token reaches the started program only, in the variables of its
// protocol; tokens this process was started with (stale, used) never do.
TEST_F(OutsideOpenerTest, TheTokenReachesTheChildsEnvironmentOnly) {
  using shell::ActivationProtocol;
  using shell::ActivationToken;
  struct Case {
    const char* name;
    std::optional<ActivationToken> token;
    const char* startup;
    const char* activation;
  };
  // A malformed token does not stop the opening: the program starts as it would with no token, and
  // the stale values stay out as well.
  const Case cases[] = {
      {"none", std::nullopt, "<unset>", "<unset>"},
      {"x11",
       ActivationToken{ActivationProtocol::x11_startup_notification,
                       "veltrano-ai-42-host-xdg-open-0_TIME1234"},
       "veltrano-ai-42-host-xdg-open-0_TIME1234", "<unset>"},
      {"wayland", ActivationToken{ActivationProtocol::wayland_xdg_activation, "f00dfeed"},
       "f00dfeed", "f00dfeed"},
      {"malformed", ActivationToken{ActivationProtocol::wayland_xdg_activation, "a b"}, "<unset>",
       "<unset>"},
  };
  // Set in this process so that plain inheritance would show up in the child as a stale value
  // instead of "<unset>".
  setenv("DESKTOP_STARTUP_ID", "stale-startup", 1);
  setenv("XDG_ACTIVATION_TOKEN", "stale-token", 1);
  const OutsideOpener opener({kRecordingOpener, ""}, reaper_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing a file that is not there is no error, so the first row needs no special case.
    fs::remove(record_);
    const OpenResult result = opener.open_outside_and_wait("https://example.com/", c.token);
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(field("startup"), c.startup);
    EXPECT_EQ(field("activation"), c.activation);
    EXPECT_STREQ(std::getenv("DESKTOP_STARTUP_ID"), "stale-startup") << "our own is untouched";
    EXPECT_STREQ(std::getenv("XDG_ACTIVATION_TOKEN"), "stale-token");
  }
  // The same through the asynchronous road the application takes.
  fs::remove(record_);
  // The completion captures this promise by reference, so the test must wait for the result before
  // it leaves the scope.
  std::promise<OpenResult> done;
  opener.open_outside(
      "https://example.com/", [&](OpenResult r) { done.set_value(std::move(r)); },
      ActivationToken{ActivationProtocol::x11_startup_notification, "async-id"});
  // Waiting for the completion also means the script has exited, so its record is complete when it
  // is read below.
  ASSERT_TRUE(done.get_future().get().has_value());
  EXPECT_EQ(field("startup"), "async-id");
  EXPECT_EQ(field("activation"), "<unset>");
  unsetenv("DESKTOP_STARTUP_ID");
  unsetenv("XDG_ACTIVATION_TOKEN");
}

TEST_F(OutsideOpenerTest, OpenOutsideReturnsBeforeTheServiceExits) {
  // Opening a named pipe for reading blocks until a writer opens it, which holds the child without
  // any sleep or timing guess.
  const fs::path fifo = dir_ / "release";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const OutsideOpener opener({"/bin/sh", "-c"}, reaper_);
  const std::string script = "read line < '" + fifo.string() + "'; exit 4";

  std::promise<OpenResult> done;
  auto future = done.get_future();
  opener.open_outside(script, [&](OpenResult r) { done.set_value(std::move(r)); });

  // The child is blocked on the pipe until we open it: nothing can be done yet.
  EXPECT_EQ(future.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  EXPECT_EQ(reaper_.watched, 1);
  {
    // Opening for writing waits in turn for the child's read end. The inner scope closes the
    // stream, which flushes the line and lets the script go on to exit 4.
    std::ofstream release(fifo);
    release << "go\n";
  }
  const OpenResult result = future.get();
  ASSERT_FALSE(result.has_value());
  // The script text holds no double quote or backslash, so it appears unescaped inside the quoted
  // command line.
  EXPECT_EQ(result.error(),
            R"(Launcher "/bin/sh" "-c" ")" + script + R"(" failed with exit status: 4)");
}

TEST_F(OutsideOpenerTest, OpenOutsideReportsSuccessAndStartFailures) {
  const OutsideOpener opener({kRecordingOpener, ""}, reaper_);
  std::promise<OpenResult> done;
  opener.open_outside("https://example.com/", [&](OpenResult r) { done.set_value(std::move(r)); });
  EXPECT_TRUE(done.get_future().get().has_value());
  EXPECT_EQ(recorded_arguments(), std::vector<std::string>{"https://example.com/"});

  // Without a completion the result is dropped; the child is still reaped.
  setenv("VEL_OPENER_EXIT", "3", 1);
  opener.open_outside("https://example.com/");
  // Counted as soon as the call returns; the child itself is joined in TearDown.
  EXPECT_EQ(reaper_.watched, 2);

  const OutsideOpener missing({"/nonexistent/xdg-open", ""}, reaper_);
  std::promise<OpenResult> failed;
  missing.open_outside("https://example.com/",
                       [&](OpenResult r) { failed.set_value(std::move(r)); });
  const OpenResult result = failed.get_future().get();
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "No such file or directory");
  // Still 2, because a program that could not be started leaves no child to hand to the reaper.
  EXPECT_EQ(reaper_.watched, 2);
}

// A status that is neither an exit nor a death must not read as either.
TEST(DescribeWaitStatus, StoppedChildIsNeitherExitNorSignal) {
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child stops itself, giving the parent a wait status that is neither an exit nor a death.
    // Should it ever be continued, _exit ends it without running the test program's own cleanup a
    // second time.
    raise(SIGSTOP);
    _exit(0);
  }
  int wait_status = 0;
  // WUNTRACED makes waitpid return for a stopped child; without it the call would block here, as
  // the child does not end by itself.
  ASSERT_EQ(waitpid(pid, &wait_status, WUNTRACED), pid);
  EXPECT_TRUE(services::opener::describe_wait_status(wait_status).starts_with("wait status: "));
  // SIGKILL takes effect on a stopped process too, so no SIGCONT is needed. The second waitpid
  // reaps the child and supplies the status for the signal check.
  kill(pid, SIGKILL);
  ASSERT_EQ(waitpid(pid, &wait_status, 0), pid);
  EXPECT_EQ(services::opener::describe_wait_status(wait_status), "signal: 9 (SIGKILL)");
}

}  // namespace
