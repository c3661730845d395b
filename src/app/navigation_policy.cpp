#include "app/navigation_policy.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/link_routing.hpp"
#include "shell/initiator.hpp"
#include "url/url.hpp"

namespace app {
namespace {

// An empty suffix, or one without its leading dot, would keep every https
// host (or hosts that merely end in the same letters) in the window; such a
// setting keeps no host rather than all of them.
bool is_below_sign_in_domain(std::string_view host, std::string_view suffix) {
  if (suffix.size() < 2 || suffix.front() != '.') return false;
  return host.ends_with(suffix);
}

}  // namespace

NavigationDecision decide_navigation(const url::Url& address, const NavigationRules& rules) {
  const std::string& scheme = address.scheme();
  if (scheme == LINK_ROUTING_SCHEME) {
    return {false, decode_routed_target(address.href())};
  }
  if (scheme == "blob" || scheme == "data" || scheme == "about") return {true, std::nullopt};
  if (scheme == "https" && address.host()) {
    const std::string host = address.host()->serialize();
    if (!rules.app_host.empty() && host == rules.app_host) return {true, std::nullopt};
    if (is_below_sign_in_domain(host, rules.sign_in_host_suffix)) return {true, std::nullopt};
  }
  return {false, address.href()};
}

NavigationPolicy::NavigationPolicy(NavigationRules rules, OpenOutside open_outside)
    : rules_(std::move(rules)), open_outside_(std::move(open_outside)) {}

bool NavigationPolicy::allow_navigation(const url::Url& address, shell::Initiator initiator) const {
  NavigationDecision decision = decide_navigation(address, rules_);
  if (decision.open_outside && open_outside_) {
    open_outside_(std::move(*decision.open_outside), initiator);
  }
  return decision.allow;
}

}  // namespace app
