#include "services/opener/limited_opener.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "services/opener/open_limits.hpp"
#include "services/opener/opener_settings.hpp"
#include "services/opener/outside_address.hpp"
#include "services/opener/outside_opener.hpp"
#include "services/opener/token_bucket.hpp"
#include "shell/child_reaper.hpp"

namespace services::opener {

LimitedOpener::LimitedOpener(std::vector<std::string> schemes, OpenLimitSettings limits,
                             TokenBucket::Now now, OpenerSettings opener_settings,
                             shell::ChildReaper& reaper)
    : schemes_(std::move(schemes)),
      limits_(std::make_shared<OpenLimits>(limits, std::move(now))),
      opener_(std::move(opener_settings), reaper) {}

void LimitedOpener::open_outside(std::string_view text) const {
  std::optional<std::string> address = outside_address(text, schemes_);
  if (!address || !limits_->admit(*address)) return;
  // Called once on every path: at once when the start fails, else when the
  // process has been reaped.
  auto on_done = [limits = limits_, address = *address](const OpenResult&) {
    limits->finished(address);
  };
  opener_.open_outside(std::move(*address), std::move(on_done));
}

}  // namespace services::opener
