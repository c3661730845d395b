#include "shell/gtk/web_view_factory.hpp"

#include <memory>
#include <string>

#include "bridge/bridge_script.hpp"
#include "shell/gtk/navigation_bridge.hpp"
#include "shell/gtk/web_view_behaviours.hpp"

namespace shell::gtk {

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
  WebKitUserScript* script =
      world.empty()
          ? webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr)
          : webkit_user_script_new_for_world(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                             world_name.c_str(), nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

}  // namespace

WebKitWebView* create_web_view(const WindowSpec& spec, WebKitNetworkSession* session,
                               const std::vector<std::string_view>& page_scripts) {
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  for (const auto& script : spec.main_frame_scripts) add_top_frame_script(manager, script);
  for (const auto& script : page_scripts) add_top_frame_script(manager, script);
  if (!spec.bridge_sender_script.empty()) {
    add_top_frame_script(manager, spec.bridge_sender_script, bridge::sender_world);
  }

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  apply_web_view_settings(settings);

  auto* view =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", session,
                                   "user-content-manager", manager, "settings", settings, nullptr));
  g_object_unref(manager);
  g_object_unref(settings);

  attach_navigation_handler(view, spec.navigation_handler);
  attach_web_view_behaviours(view);
  return view;
}

}  // namespace shell::gtk
