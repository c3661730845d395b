// The one road out of the application: a text becomes an address on the
// build's scheme list, within the opening limits, or nothing at all.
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

namespace services::opener {

class LimitedOpener {
 public:
  // `reaper` must outlive this object.
  LimitedOpener(std::vector<std::string> schemes, OpenLimitSettings limits, TokenBucket::Now now,
                OpenerSettings opener_settings, shell::ChildReaper& reaper);

  // Hands the serialisation of `text` to the open service without waiting
  // (see outside_address), or drops it without a trace: a text that is no
  // address on the list, or an open over a limit. What the open service makes
  // of it is not reported either.
  void open_outside(std::string_view text) const;

  std::size_t running() const { return limits_->running(); }

 private:
  std::vector<std::string> schemes_;
  // Shared with the reaper's callbacks, which may outlive this object.
  std::shared_ptr<OpenLimits> limits_;
  OutsideOpener opener_;
};

}  // namespace services::opener
