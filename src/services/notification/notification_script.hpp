// The notification service's page script, embedded at build time from
// notification_script.js.
#pragma once

#include <string_view>

namespace services::scripts {

extern const std::string_view notification_page;  // notification/notification_script.js

}  // namespace services::scripts
