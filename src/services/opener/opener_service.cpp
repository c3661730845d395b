/*
 * Connects the opener to the application: setup() builds the limited opener from the configuration
 * and the context's shared objects, and later requests are forwarded to it.
 */
#include "services/opener/opener_service.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "config/desktop_settings.hpp"
#include "services/opener/open_limits.hpp"
#include "services/opener/token_bucket.hpp"
#include "services/page_scripts.hpp"
#include "shell/initiator.hpp"
#include "shell/service.hpp"
#include "support/expected.hpp"

namespace services::opener {

std::optional<std::string_view> OpenerService::page_script() const { return scripts::opener_click; }

support::expected<void, std::string> OpenerService::setup(shell::ServiceContext& context) {
  const config::DesktopSettings& desktop = context.configuration().desktop;
  // Limits keep their defaults, and the bucket reads time from its own clock.
  opener_.emplace(desktop.outside_schemes, OpenLimitSettings{}, &TokenBucket::Clock::now,
                  desktop.opener, context.child_reaper(), context.launch_activation());
  return {};
}

void OpenerService::open_outside(std::string_view text, shell::Initiator initiator) const {
  // Until setup() has run there is no opener, and the request is dropped.
  if (opener_) opener_->open_outside(text, initiator);
}

}  // namespace services::opener
