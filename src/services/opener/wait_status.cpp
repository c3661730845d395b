/*
 * Turns the raw status from waitpid into a verdict and a readable error. Only a normal exit with
 * code zero passes; for the rest the judge joins the quoted command line with a description of the
 * status. The description tries a normal exit first, then a signal, then falls back to the raw
 * number in hexadecimal.
 */
#include "services/opener/wait_status.hpp"

#include <signal.h>  // NOLINT(modernize-deprecated-headers): POSIX's, for the signal numbers
#include <stdlib.h>  // NOLINT(modernize-deprecated-headers): POSIX's, for the wait-status macros
#include <sys/wait.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>

#include "services/opener/command_line.hpp"
#include "services/opener/messages.hpp"
#include "support/expected.hpp"

namespace services::opener {
namespace {

// The signals' names are not in any portable call; these are the POSIX ones
// and the common Linux extras.
std::string_view signal_name(int signal_number) {
  switch (signal_number) {
    case SIGHUP:
      return "SIGHUP";
    case SIGINT:
      return "SIGINT";
    case SIGQUIT:
      return "SIGQUIT";
    case SIGILL:
      return "SIGILL";
    case SIGTRAP:
      return "SIGTRAP";
    case SIGABRT:
      return "SIGABRT";
    case SIGBUS:
      return "SIGBUS";
    case SIGFPE:
      return "SIGFPE";
    case SIGKILL:
      return "SIGKILL";
    case SIGUSR1:
      return "SIGUSR1";
    case SIGSEGV:
      return "SIGSEGV";
    case SIGUSR2:
      return "SIGUSR2";
    case SIGPIPE:
      return "SIGPIPE";
    case SIGALRM:
      return "SIGALRM";
    case SIGTERM:
      return "SIGTERM";
    case SIGCHLD:
      return "SIGCHLD";
    case SIGCONT:
      return "SIGCONT";
    case SIGSTOP:
      return "SIGSTOP";
    case SIGTSTP:
      return "SIGTSTP";
    case SIGTTIN:
      return "SIGTTIN";
    case SIGTTOU:
      return "SIGTTOU";
    case SIGURG:
      return "SIGURG";
    case SIGXCPU:
      return "SIGXCPU";
    case SIGXFSZ:
      return "SIGXFSZ";
    case SIGVTALRM:
      return "SIGVTALRM";
    case SIGPROF:
      return "SIGPROF";
    case SIGWINCH:
      return "SIGWINCH";
    case SIGSYS:
      return "SIGSYS";
#ifdef SIGSTKFLT
    // Guarded because some platforms do not define this signal, and the label would not compile
    // there.
    case SIGSTKFLT:
      return "SIGSTKFLT";
#endif
#ifdef SIGIO
    case SIGIO:
      return "SIGIO";
#endif
#ifdef SIGPWR
    case SIGPWR:
      return "SIGPWR";
#endif
    // An empty name makes the caller print the number alone, as for a real-time signal.
    default:
      return {};
  }
}

}  // namespace

std::string describe_wait_status(int wait_status) {
  if (WIFEXITED(wait_status)) {
    return std::string(messages::exit_status) + std::to_string(WEXITSTATUS(wait_status));
  }
  // WTERMSIG and WCOREDUMP have a meaning only once WIFSIGNALED holds, as WEXITSTATUS does only
  // after WIFEXITED. On Linux a raw 768 is exit code 3 (3 * 256), while a raw 9 is signal 9.
  if (WIFSIGNALED(wait_status)) {
    const int signal_number = WTERMSIG(wait_status);
    std::string text = std::string(messages::signal_status) + std::to_string(signal_number);
    if (const std::string_view name = signal_name(signal_number); !name.empty()) {
      text.append(" (").append(name).append(")");
    }
    if (WCOREDUMP(wait_status)) text.append(messages::core_dumped);
    return text;
  }
  // Stopped or continued: only seen by callers that ask for them.
  char hex[16];
  // A 32-bit value needs at most "0x", eight digits and the terminator, 11 of the 16 bytes.
  std::snprintf(hex, sizeof hex, "%#x", static_cast<unsigned>(wait_status));
  return std::string(messages::unknown_wait_status) + hex;
}

support::expected<void, std::string> judge_wait_status(const CommandLine& command_line,
                                                       int wait_status) {
  // Both tests are needed: on Linux a raw 9 (killed by SIGKILL) also yields zero from WEXITSTATUS,
  // and would pass as success without the first.
  if (WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0) return {};
  return support::unexpected(std::string(messages::launcher_prefix) +
                             quote_command_line(command_line) + std::string(messages::failed_with) +
                             describe_wait_status(wait_status));
}

}  // namespace services::opener
