#include "services/opener/limited_opener.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "services/opener/launch_environment.hpp"
#include "services/opener/open_limits.hpp"
#include "services/opener/opener_settings.hpp"
#include "services/opener/outside_address.hpp"
#include "services/opener/outside_opener.hpp"
#include "services/opener/token_bucket.hpp"
#include "shell/child_reaper.hpp"
#include "shell/initiator.hpp"
#include "shell/launch_activation.hpp"

namespace services::opener {

LimitedOpener::LimitedOpener(std::vector<std::string> schemes, OpenLimitSettings limits,
                             TokenBucket::Now now, OpenerSettings opener_settings,
                             shell::ChildReaper& reaper, shell::LaunchActivation& activation)
    : schemes_(std::move(schemes)),
      limits_(std::make_shared<OpenLimits>(limits, std::move(now))),
      opener_(opener_settings, reaper),
      program_(opener_settings.program),
      activation_(activation) {}

void LimitedOpener::open_outside(std::string_view text, shell::Initiator initiator) const {
  std::optional<std::string> address = outside_address(text, schemes_);
  if (!address || !limits_->admit(*address)) return;
  // Asked for only now: the desktop issues each token for one launch and
  // soon forgets it, and on X11 every token starts launch feedback, which a
  // page flooding the opener must not get past its limits.
  std::optional<shell::ActivationToken> token;
  if (initiator == shell::Initiator::user) token = activation_.token_for_launch(program_);
  if (token && !is_passable_token(token->value)) {
    activation_.launch_failed(*token);
    token.reset();
  }
  // Called once on every path: at once when the start fails, else when the
  // process has been reaped.
  auto on_done = [limits = limits_, address = *address, token,
                  &activation = activation_](const OpenResult& result) {
    limits->finished(address);
    if (token && !result) activation.launch_failed(*token);
  };
  opener_.open_outside(std::move(*address), std::move(on_done), token);
}

}  // namespace services::opener
