/*
 * Decides whether a call may run by filtering the grants listed for its identifier down to those
 * that fit the calling page. Denials are looked up first and end the decision at once. Both lists
 * go through the same grant_matches test, so a denial is limited by origin and label just as a
 * permission is.
 */
#include "bridge/access.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/origin.hpp"
#include "config/access_rules.hpp"
#include "glob/glob.hpp"

namespace bridge {

namespace {

// An empty pattern list matches no label, so a grant with both lists empty never applies.
bool any_glob(const std::vector<std::string>& patterns, std::string_view label) {
  return std::ranges::any_of(patterns,
                             [label](const std::string& p) { return glob::matches(p, label); });
}

bool origin_matches(const config::CommandGrant& grant, const CallOrigin& origin) {
  if (grant.origin != origin.kind) {
    return false;
  }
  if (grant.origin == config::OriginKind::local) {
    return true;
  }
  // A remote grant without a pattern, or a page without an address, admits
  // nothing: failing closed.
  return grant.url_pattern != nullptr && origin.address.has_value() &&
         grant.url_pattern->test(origin.address->href());
}

}  // namespace

// The origin must fit, but one label is enough: a grant with window pattern "main" and no webview
// patterns covers every webview in that window.
bool grant_matches(const config::CommandGrant& grant, const CallSite& site) {
  return origin_matches(grant, site.origin) &&
         (any_glob(grant.webview_patterns, site.webview_label) ||
          any_glob(grant.window_patterns, site.window_label));
}

std::optional<std::vector<config::CommandGrant>> resolve_access(const config::AccessRules& rules,
                                                                std::string_view identifier,
                                                                const CallSite& site) {
  if (auto denied = rules.denied.find(identifier); denied != rules.denied.end()) {
    if (std::ranges::any_of(denied->second, [&site](const config::CommandGrant& g) {
          return grant_matches(g, site);
        })) {
      // One matching denial outweighs any number of allowed grants; a denial for another site
      // falls through to the lookup below.
      return std::nullopt;
    }
  }
  auto allowed = rules.allowed.find(identifier);
  if (allowed == rules.allowed.end()) {
    return std::nullopt;
  }
  // Holds copies, so the result does not depend on the rules staying alive.
  std::vector<config::CommandGrant> admitting;
  for (const auto& grant : allowed->second) {
    if (grant_matches(grant, site)) admitting.push_back(grant);
  }
  if (admitting.empty()) {
    return std::nullopt;
  }
  return admitting;
}

}  // namespace bridge
