// The identity under which the notification centre files this process's
// notifications. Set at most once per run, before the first notification.
#pragma once

#include <string>

namespace shell::cocoa {

// Makes the main bundle answer the bundle-identifier query with
// `identifier` when Launch Services knows an application with it, else with
// Terminal's. Later calls change nothing. Main thread.
void apply_notification_identity(const std::string& identifier);

}  // namespace shell::cocoa
