/*
 * Creates the main window from the compiled-in settings. The application address is parsed first,
 * and a bad one ends in support::fatal; the window then gets a navigation handler that puts each
 * target address to a shared NavigationPolicy.
 */
#include "lib/main_window.hpp"

#include <memory>
#include <string>

#include "config/build_settings.hpp"
#include "lib/messages.hpp"
#include "lib/navigation_policy.hpp"
#include "lib/page_scripts.hpp"
#include "services/opener/opener_service.hpp"
#include "support/fatal.hpp"

namespace app {

shell::Result<void> setup_main_window(shell::App& app) {
  shell::AppHandle handle = app.handle();

  auto address = url::Url::parse(config::build::app_url);
  if (!address) {
    support::fatal(messages::invalid_app_url, address.error().reason);
  }

  // Shared because the navigation handler keeps its own reference after this function returns. The
  // opener is looked up at each call, and a target is dropped when no such service is found.
  auto policy = std::make_shared<NavigationPolicy>(
      navigation_rules_of_build(), [handle](std::string target) {
        if (auto* opener = dynamic_cast<services::opener::OpenerService*>(handle.service("opener"))) {
          opener->open_outside(std::move(target));
        }
      });

  shell::WindowSpec spec{
      .label = std::string(main_window_label),
      .address = *address,
      .title = std::string(config::build::product_name) +
               std::string(config::build::window_title_suffix),
      .inner_size = main_window_inner_size,
      .min_inner_size = main_window_min_inner_size,
      .max_inner_size = std::nullopt,
      .main_frame_scripts = {std::string(scripts::page_integration)},
      .navigation_handler = [policy](const url::Url& to) { return policy->allow_navigation(to); },
      .bridge_sender_script = {},  // the shell's own
  };
  return app.create_window(spec);
}

}  // namespace app
