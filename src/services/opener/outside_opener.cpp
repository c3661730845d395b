/*
 * Turns a text into a running child process: build the command line, start it with the user's
 * environment and the activation token, then judge the raw wait status. Both entry points share
 * these steps and differ in who collects the child: one hands the pid to the reaper and returns,
 * the other blocks in waitpid.
 */
#include "services/opener/outside_opener.hpp"

#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "services/opener/command_line.hpp"
#include "services/opener/launch_environment.hpp"
#include "services/opener/launcher.hpp"
#include "services/opener/opener_settings.hpp"
#include "services/opener/wait_status.hpp"
#include "shell/child_reaper.hpp"
#include "shell/launch_activation.hpp"
#include "support/expected.hpp"
#include "support/own_environment.hpp"

namespace services::opener {

OutsideOpener::OutsideOpener(OpenerSettings settings, shell::ChildReaper& reaper)
    : settings_(std::move(settings)), reaper_(reaper) {}

void OutsideOpener::open_outside(std::string text, std::function<void(OpenResult)> on_done,
                                 const std::optional<shell::ActivationToken>& token) const {
  auto command_line = build_command_line(settings_, text);
  if (!command_line) {
    if (on_done) on_done(support::unexpected(std::move(command_line.error())));
    return;
  }
  const auto pid =
      start_process(*command_line, launch_environment(support::user_environment(), token));
  if (!pid) {
    if (on_done) on_done(support::unexpected(pid.error()));
    return;
  }
  // The callback owns the command line and on_done, since it may run after this call has returned
  // and its locals are gone.
  reaper_.watch(*pid, [command_line = std::move(*command_line),
                       on_done = std::move(on_done)](int wait_status) {
    OpenResult result = judge_wait_status(command_line, wait_status);
    if (on_done) on_done(std::move(result));
  });
}

OpenResult OutsideOpener::open_outside_and_wait(
    std::string_view text, const std::optional<shell::ActivationToken>& token) const {
  const auto command_line = build_command_line(settings_, text);
  if (!command_line) return support::unexpected(command_line.error());
  const auto pid =
      start_process(*command_line, launch_environment(support::user_environment(), token));
  if (!pid) return support::unexpected(pid.error());
  int wait_status = 0;
  // A signal handler that runs during the wait can make waitpid fail with EINTR, so that error
  // alone retries. After another one, wait_status holds no result to judge, and the error text is
  // returned instead.
  while (waitpid(*pid, &wait_status, 0) < 0) {
    if (errno != EINTR) return support::unexpected(std::string(std::strerror(errno)));
  }
  return judge_wait_status(*command_line, wait_status);
}

}  // namespace services::opener
