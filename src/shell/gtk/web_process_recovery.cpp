#include "shell/gtk/web_process_recovery.hpp"

#include <string>

#include "shell/desktop/crash_reload.hpp"

namespace shell::gtk {

namespace {

constexpr const char* rule_key = "veltrano-crash-reload-rule";

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                               gpointer /*data*/) {
  // Ended by the program itself: nothing to recover.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  auto* rule = static_cast<desktop::CrashReloadRule*>(g_object_get_data(G_OBJECT(view), rule_key));
  if (rule == nullptr || !rule->reload_after_crash(desktop::CrashReloadRule::Clock::now())) return;
  const gchar* uri = webkit_web_view_get_uri(view);
  if (uri == nullptr || *uri == '\0') return;
  // Loaded as a new navigation, so that the navigation policy judges the
  // address again (a reload would skip it), and deferred: the view is still
  // handling the death when it tells us.
  struct Pending {
    GWeakRef view;
    std::string uri;
  };
  auto* pending = new Pending{{}, uri};
  g_weak_ref_init(&pending->view, view);
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto* job = static_cast<Pending*>(data);
        g_autoptr(WebKitWebView) alive = static_cast<WebKitWebView*>(g_weak_ref_get(&job->view));
        if (alive != nullptr) webkit_web_view_load_uri(alive, job->uri.c_str());
        return G_SOURCE_REMOVE;
      },
      pending,
      [](gpointer data) {
        auto* job = static_cast<Pending*>(data);
        g_weak_ref_clear(&job->view);
        delete job;
      });
}

}  // namespace

void reload_after_web_process_death(WebKitWebView* view) {
  g_object_set_data_full(
      G_OBJECT(view), rule_key, new desktop::CrashReloadRule(),
      [](gpointer rule) { delete static_cast<desktop::CrashReloadRule*>(rule); });
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), nullptr);
}

}  // namespace shell::gtk
