#include "shell/gtk/download_link_watch.hpp"

#include <jsc/jsc.h>

#include <memory>
#include <string>

#include "shell/desktop/download_links.hpp"

namespace shell::gtk {

namespace {

// A world of the script's own: a page script can neither post to the
// handler, which is registered in that world only, nor change what the
// script reads.
constexpr const char* world_name = "veltrano-download-links";
constexpr const char* handler_name = "veltranoDownloadLink";

using Clicks = std::shared_ptr<desktop::DownloadLinkClicks>;

void on_message(WebKitUserContentManager* /*manager*/, JSCValue* value, gpointer data) {
  if (!jsc_value_is_string(value)) return;
  g_autofree char* address = jsc_value_to_string(value);
  if (address == nullptr) return;
  (*static_cast<Clicks*>(data))->clicked(address, desktop::DownloadLinkClicks::Clock::now());
}

}  // namespace

Clicks watch_download_links(WebKitWebView* view) {
  auto clicks = std::make_shared<desktop::DownloadLinkClicks>();
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
  const std::string source = desktop::download_links_script();
  g_autoptr(WebKitUserScript) script = webkit_user_script_new_for_world(
      source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world_name, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_content_manager_register_script_message_handler(manager, handler_name, world_name);
  const std::string signal = std::string("script-message-received::") + handler_name;
  g_signal_connect_data(
      manager, signal.c_str(), G_CALLBACK(&on_message), new Clicks(clicks),
      [](gpointer data, GClosure* /*closure*/) { delete static_cast<Clicks*>(data); },
      GConnectFlags{});
  return clicks;
}

}  // namespace shell::gtk
