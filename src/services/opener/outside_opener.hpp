// Opening a text outside the application: the system's open service gets it
// as one argument and opens it with the user's default handler.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "services/opener/opener_settings.hpp"
#include "shell/child_reaper.hpp"
#include "shell/launch_activation.hpp"
#include "support/expected.hpp"

namespace services::opener {

using OpenResult = support::expected<void, std::string>;

class OutsideOpener {
 public:
  // `reaper` must outlive this object.
  OutsideOpener(OpenerSettings settings, shell::ChildReaper& reaper);

  // Starts the open service and returns at once. The service may run as long
  // as the browser it starts, so nobody waits for it: `reaper` collects it,
  // and the result goes to `on_done` (called from `reaper`'s thread, or
  // before this returns when the text is refused or the start fails) or
  // nowhere. The service gets the user's environment and `token` as
  // launch_environment makes them.
  void open_outside(std::string text, std::function<void(OpenResult)> on_done = {},
                    const std::optional<shell::ActivationToken>& token = std::nullopt) const;

  // The same, waiting for the service to exit.
  OpenResult open_outside_and_wait(
      std::string_view text,
      const std::optional<shell::ActivationToken>& token = std::nullopt) const;

 private:
  OpenerSettings settings_;
  shell::ChildReaper& reaper_;
};

}  // namespace services::opener
