#include "shell/gtk/bridge_attachment.hpp"

#include <memory>
#include <optional>
#include <utility>

#include "shell/gtk/main_loop.hpp"
#include "shell/gtk/script_message_bridge.hpp"
#include "shell/gtk/view_session.hpp"
#include "shell/session/call_route.hpp"
#include "shell/session/document_session.hpp"
#include "url/url.hpp"

namespace shell::gtk {

namespace {

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer /*data*/) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto session = session_of(view);
  if (!session) return;
  const char* uri = webkit_web_view_get_uri(view);
  session->committed(uri != nullptr ? uri : "");
}

}  // namespace

void attach_bridge(WebKitWebView* view, std::string window_label, CallRoute route,
                   std::optional<url::Url> front_end) {
  // The session forgets the script runner when the web view goes, so the
  // bare pointer is never used past the web view's life.
  auto session = DocumentSession::create({
      .window_label = std::move(window_label),
      .front_end = std::move(front_end),
      .route = std::move(route),
      .post_to_main = &post_to_main,
      .run_script =
          [view](const std::string& script) {
            webkit_web_view_evaluate_javascript(view, script.c_str(),
                                                static_cast<gssize>(script.size()), nullptr,
                                                nullptr, nullptr, nullptr, nullptr);
          },
  });
  keep_session(view, std::move(session));
  g_signal_connect(view, "load-changed", G_CALLBACK(&on_load_changed), nullptr);
  // The only transport here (see GtkBackend::bridge_transport): the bridge's
  // scheme is never registered, so WebKit answers a page's request on it
  // itself and this process never sees one.
  attach_script_message_handler(view);
}

}  // namespace shell::gtk
