// The one road out of the application: a text becomes an address on the
// build's scheme list, within the opening limits, or nothing at all; an
// opening the user asked for carries the desktop's token for coming to the
// front.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "services/opener/open_limits.hpp"
#include "services/opener/opener_settings.hpp"
#include "services/opener/outside_opener.hpp"
#include "services/opener/token_bucket.hpp"
#include "shell/child_reaper.hpp"
#include "shell/initiator.hpp"
#include "shell/launch_activation.hpp"

namespace services::opener {

class LimitedOpener {
 public:
  // `reaper` and `activation` must outlive this object and every process it
  // starts.
  LimitedOpener(std::vector<std::string> schemes, OpenLimitSettings limits, TokenBucket::Now now,
                OpenerSettings opener_settings, shell::ChildReaper& reaper,
                shell::LaunchActivation& activation);

  // Hands the serialisation of `text` to the open service without waiting
  // (see outside_address), or drops it without a trace: a text that is no
  // address on the list, or an open over a limit. What the open service makes
  // of it is not reported either. For an opening by the user, and only for
  // one that is let through, a token is asked of `activation` just before
  // the start and handed to the service (launch_environment); should the
  // service start nothing, `activation` hears of it, on the thread the
  // reaper reports on.
  void open_outside(std::string_view text, shell::Initiator initiator) const;

  std::size_t running() const { return limits_->running(); }

 private:
  std::vector<std::string> schemes_;
  // Shared with the reaper's callbacks, which may outlive this object.
  std::shared_ptr<OpenLimits> limits_;
  OutsideOpener opener_;
  std::string program_;
  shell::LaunchActivation& activation_;
};

}  // namespace services::opener
