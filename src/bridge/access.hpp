// Access resolution: which grants of the rules admit one call.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "bridge/origin.hpp"
#include "config/access_rules.hpp"

namespace bridge {

struct CallSite {
  std::string_view window_label;
  std::string_view webview_label;
  const CallOrigin& origin;
};

// True when `grant` applies to the calling page: a local origin matches
// only a local grant; a remote origin only a remote grant whose URL pattern
// matches the page's address; and a web-view or window glob matches the
// whole label.
bool grant_matches(const config::CommandGrant& grant, const CallSite& site);

// The grants that admit the call, or nullopt when access is refused: an
// identifier denied for this site, absent from allowed, or with no grant
// left after filtering.
std::optional<std::vector<config::CommandGrant>> resolve_access(const config::AccessRules& rules,
                                                                std::string_view identifier,
                                                                const CallSite& site);

}  // namespace bridge
