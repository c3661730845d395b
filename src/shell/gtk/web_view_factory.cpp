#include "shell/gtk/web_view_factory.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/bridge_script.hpp"
#include "shell/gtk/download_link_watch.hpp"
#include "shell/gtk/load_handlers.hpp"
#include "shell/gtk/navigation_bridge.hpp"
#include "shell/gtk/web_view_behaviours.hpp"
#include "shell/window_spec.hpp"

namespace shell::gtk {

namespace {

// WebKit frees caches and collects garbage once a web process passes a share
// of its memory limit, by default the machine's memory up to 3 GiB: a page
// that keeps rebuilding its DOM grows the web process past 1.5 GiB before
// that. This limit keeps a long session near its working set. The network
// process gets none: it stays flat over a long session either way, and a
// limit gives it a periodic memory check and release that costs CPU while
// the window sits idle.
constexpr unsigned web_memory_limit_mb = 256;

// One web context for the process, with the web processes' memory limit.
WebKitWebContext* limited_web_context() {
  static WebKitWebContext* context = [] {
    g_autoptr(WebKitMemoryPressureSettings) settings = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(settings, web_memory_limit_mb);
    return WEBKIT_WEB_CONTEXT(
        g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "memory-pressure-settings", settings, nullptr));
  }();
  return context;
}

}  // namespace

WebKitNetworkSession* persistent_network_session(std::string_view identifier) {
  static WebKitNetworkSession* session = [identifier] {
    const std::string id(identifier);
    g_autofree char* data_dir = g_build_filename(g_get_user_data_dir(), id.c_str(), nullptr);
    g_autofree char* cache_dir = g_build_filename(g_get_user_cache_dir(), id.c_str(), nullptr);
    WebKitNetworkSession* s = webkit_network_session_new(data_dir, cache_dir);
    // Without this, WebKitGTK keeps cookies in memory only and the user
    // would have to sign in again at every start.
    g_autofree char* cookies = g_build_filename(data_dir, "cookies.sqlite", nullptr);
    webkit_cookie_manager_set_persistent_storage(webkit_network_session_get_cookie_manager(s),
                                                 cookies, WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    refuse_downloads(s);
    return s;
  }();
  return session;
}

namespace {

// `world` empty: the page's own world.
void add_top_frame_script(WebKitUserContentManager* manager, std::string_view source,
                          std::string_view world = {}) {
  const std::string text(source);
  const std::string world_name(world);
  g_autoptr(WebKitUserScript) script =
      world.empty()
          ? webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr)
          : webkit_user_script_new_for_world(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                             world_name.c_str(), nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
}

}  // namespace

WebKitWebView* create_web_view(const WindowSpec& spec, WebKitNetworkSession* session,
                               const std::vector<std::string_view>& page_scripts,
                               bool composite_pages) {
  g_autoptr(WebKitUserContentManager) manager = webkit_user_content_manager_new();
  for (const auto& script : spec.main_frame_scripts) add_top_frame_script(manager, script);
  for (const auto& script : page_scripts) add_top_frame_script(manager, script);
  if (!spec.bridge_sender_script.empty()) {
    add_top_frame_script(manager, spec.bridge_sender_script, bridge::sender_world);
  }

  g_autoptr(WebKitSettings) settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  apply_web_view_settings(settings);
  if (!composite_pages) {
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }

  auto* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", limited_web_context(), "network-session",
                   session, "user-content-manager", manager, "settings", settings, nullptr));

  attach_navigation_handler(view, spec.navigation_handler, watch_download_links(view));
  attach_web_view_behaviours(view);
  return view;
}

}  // namespace shell::gtk
