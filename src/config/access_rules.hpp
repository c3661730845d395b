// Which page may call which command: the grants compiled into the
// application, held read-only for the run.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <nlohmann/json_fwd.hpp>

#include "urlpattern/url_pattern.hpp"

namespace config {

enum class OriginKind { local, remote };

struct CommandGrant {
  OriginKind origin = OriginKind::local;
  // For a remote grant: the pages it applies to (shared, compiled once).
  std::shared_ptr<const urlpattern::UrlPattern> url_pattern;
  std::vector<std::string> window_patterns;
  std::vector<std::string> webview_patterns;
  std::optional<std::uint64_t> scope;
};

// A permission a service offers, and the named sets it groups them into.
struct ServiceManifest {
  std::vector<std::string> permissions;
  std::map<std::string, std::vector<std::string>> permission_sets;
};

struct AccessRules {
  std::map<std::string, std::vector<CommandGrant>, std::less<>> allowed;
  std::map<std::string, std::vector<CommandGrant>, std::less<>> denied;
  std::map<std::uint64_t, nlohmann::json> scopes;
  std::map<std::string, ServiceManifest> manifests;
};

}  // namespace config
