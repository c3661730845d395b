#include "app/main_window.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/messages.hpp"
#include "app/navigation_policy.hpp"
#include "app/page_scripts.hpp"
#include "config/configuration.hpp"
#include "services/opener/opener_service.hpp"
#include "shell/app.hpp"
#include "shell/initiator.hpp"
#include "shell/shell_error.hpp"
#include "shell/window_spec.hpp"
#include "url/url.hpp"

namespace app {

shell::Result<void> setup_main_window(shell::App& app,
                                      const services::opener::OpenerService& opener) {
  shell::AppHandle handle = app.handle();
  const config::Configuration& configuration = app.configuration();

  // Start-up parsed the address while it built the record; a record without
  // one was not made by it.
  const std::optional<url::Url>& address = configuration.settings.front_end_address;
  if (!address) {
    return shell::fail(std::string(messages::no_app_address));
  }

  auto policy = std::make_shared<NavigationPolicy>(
      // The handle keeps the application, and with it the opener, alive as
      // long as the policy.
      configuration.desktop.navigation,
      [handle, &opener](std::string target, shell::Initiator initiator) {
        opener.open_outside(target, initiator);
      });

  shell::WindowSpec spec{
      .label = std::string(main_window_label),
      .address = *address,
      .title = configuration.desktop.window_title,
      .inner_size = main_window_inner_size,
      .min_inner_size = main_window_min_inner_size,
      .max_inner_size = std::nullopt,
      .main_frame_scripts = {std::string(scripts::page_integration)},
      .navigation_handler =
          [policy](const url::Url& to, shell::Initiator initiator) {
            return policy->allow_navigation(to, initiator);
          },
      .bridge_sender_script = {},  // the shell's own
      .bridge_page_sender_script = {},
  };
  return app.create_window(spec);
}

}  // namespace app
