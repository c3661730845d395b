// The compiled-in grants, written out from the permission sets:
//   grant 1: "core:default" (the default sets of the shell's built-in
//            services) for local pages in window "main";
//   grant 2: "notification:default" for local pages, and for remote pages
//            under the hosted application's address, in window "main".
// The opener's default set is listed in its manifest but granted to nobody:
// opening outside is for the native navigation policy only.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/access_rules.hpp"
#include "config/configuration.hpp"
#include "url/url.hpp"
#include "urlpattern/url_pattern.hpp"

namespace config {

namespace {

struct ServiceSet {
  std::string_view service;
  std::string_view set;  // the permission set the commands come from
  std::vector<std::string_view> commands;
};

// "core:default" expands to these sets, one per built-in service.
std::vector<ServiceSet> core_default_sets() {
  return {
      {"app",
       "core:app:default",
       {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
        "shell_version", "supports_multiple_windows", "version"}},
      {"event", "core:event:default", {"emit", "emit_to", "listen", "unlisten"}},
      {"image", "core:image:default", {"from_bytes", "from_path", "new", "rgba", "size"}},
      {"menu",
       "core:menu:default",
       {"append",
        "create_default",
        "get",
        "insert",
        "is_checked",
        "is_enabled",
        "items",
        "new",
        "popup",
        "prepend",
        "remove",
        "remove_at",
        "set_accelerator",
        "set_as_app_menu",
        "set_as_help_menu_for_nsapp",
        "set_as_window_menu",
        "set_as_windows_menu_for_nsapp",
        "set_checked",
        "set_enabled",
        "set_icon",
        "set_text",
        "text"}},
      {"path",
       "core:path:default",
       {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
        "resolve_directory"}},
      {"resources", "core:resources:default", {"close"}},
      {"tray",
       "core:tray:default",
       {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
        "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path",
        "set_title", "set_tooltip", "set_visible"}},
      {"webview",
       "core:webview:default",
       {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
      {"window",
       "core:window:default",
       {"activity_name",      "available_monitors", "current_monitor", "cursor_position",
        "get_all_windows",    "inner_position",     "inner_size",      "internal_toggle_maximize",
        "is_always_on_top",   "is_closable",        "is_decorated",    "is_enabled",
        "is_focused",         "is_fullscreen",      "is_maximizable",  "is_maximized",
        "is_minimizable",     "is_minimized",       "is_resizable",    "is_visible",
        "monitor_from_point", "outer_position",     "outer_size",      "primary_monitor",
        "scale_factor",       "scene_identifier",   "theme",           "title"}},
  };
}

// "notification:default": one "allow-" permission per command.
ServiceSet notification_default_set() {
  return {"notification",
          "notification:default",
          {"batch", "cancel", "check_permissions", "create_channel", "delete_channel", "get_active",
           "get_pending", "is_permission_granted", "list_channels", "notify", "permission_state",
           "register_action_types", "register_listener", "remove_active", "remove_listener",
           "request_permission", "show"}};
}

std::string identifier(std::string_view service, std::string_view command) {
  return "plugin:" + std::string(service) + "|" + std::string(command);
}

// "allow-remove-listener" for the command "remove_listener".
std::string allow_permission(std::string_view command) {
  std::string name = "allow-" + std::string(command);
  for (char& c : name) {
    if (c == '_') c = '-';
  }
  return name;
}

CommandGrant local_main_window() {
  return CommandGrant{.origin = OriginKind::local,
                      .url_pattern = nullptr,
                      .window_patterns = {"main"},
                      .webview_patterns = {},
                      .scope = std::nullopt};
}

ServiceManifest manifest_of(const ServiceSet& set) {
  ServiceManifest manifest;
  std::vector<std::string> members;
  for (auto command : set.commands) {
    manifest.permissions.push_back(allow_permission(command));
    members.push_back(allow_permission(command));
  }
  manifest.permission_sets["default"] = std::move(members);
  return manifest;
}

}  // namespace

AccessRules build_access_rules(const url::Url& front_end_address) {
  AccessRules rules;

  for (const auto& set : core_default_sets()) {
    for (auto command : set.commands) {
      rules.allowed[identifier(set.service, command)].push_back(local_main_window());
    }
    rules.manifests[std::string(set.service)] = manifest_of(set);
  }

  // Compiled once and shared by the 17 remote grants. The pattern is built
  // from the hosted address, which is a constant of the build; should it not
  // compile, the remote grants are left out and only local pages are
  // admitted (failing closed).
  auto compiled = urlpattern::UrlPattern::create(front_end_address.href() + "*");
  std::shared_ptr<const urlpattern::UrlPattern> pattern;
  if (compiled) pattern = std::make_shared<const urlpattern::UrlPattern>(std::move(*compiled));

  const ServiceSet notification = notification_default_set();
  for (auto command : notification.commands) {
    auto& grants = rules.allowed[identifier(notification.service, command)];
    grants.push_back(local_main_window());
    if (pattern) {
      grants.push_back(CommandGrant{.origin = OriginKind::remote,
                                    .url_pattern = pattern,
                                    .window_patterns = {"main"},
                                    .webview_patterns = {},
                                    .scope = std::nullopt});
    }
  }
  rules.manifests["notification"] = manifest_of(notification);

  // Offered by the opener, granted to no page.
  ServiceManifest opener;
  opener.permissions = {"allow-open-url", "allow-reveal-item-in-dir", "allow-default-urls"};
  opener.permission_sets["default"] = {"allow-open-url", "allow-reveal-item-in-dir",
                                       "allow-default-urls"};
  rules.manifests["opener"] = std::move(opener);
  return rules;
}

}  // namespace config
