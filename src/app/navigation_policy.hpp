// Which navigations stay in the main window. The hosted application, its
// sign-in service and the page-internal schemes load; every other address is
// refused and handed to the outside opener, as is the target of a
// link-routing address ("veltrano-open:...").
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "config/desktop_settings.hpp"
#include "shell/initiator.hpp"
#include "url/url.hpp"

namespace app {

// The hosts kept in the window, as the configuration carries them.
using NavigationRules = config::NavigationSettings;

struct NavigationDecision {
  bool allow = false;
  // The text to open outside the application, for a refused navigation.
  std::optional<std::string> open_outside;
  friend bool operator==(const NavigationDecision&, const NavigationDecision&) = default;
};

NavigationDecision decide_navigation(const url::Url& address, const NavigationRules& rules);

class NavigationPolicy {
 public:
  using OpenOutside = std::function<void(std::string, shell::Initiator)>;

  // `open_outside` must return at once: it is called on the thread that asks,
  // the main thread, before the refusal is returned.
  NavigationPolicy(NavigationRules rules, OpenOutside open_outside);

  // True lets the navigation proceed. Never fails; what opening outside makes
  // of a refused address is not this call's concern. The opening is the
  // user's exactly when the navigation was.
  bool allow_navigation(const url::Url& address, shell::Initiator initiator) const;

 private:
  NavigationRules rules_;
  OpenOutside open_outside_;
};

}  // namespace app
