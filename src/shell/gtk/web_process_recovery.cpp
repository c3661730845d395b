#include "shell/gtk/web_process_recovery.hpp"

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "shell/desktop/crash_reload.hpp"
#include "shell/desktop/page_stopped.hpp"

namespace shell::gtk {

namespace {

constexpr const char* recovery_key = "veltrano-web-process-recovery";
// The address the "page stopped" page is shown under: the navigation policy
// lets it through, and the page can load any address from it.
constexpr const char* stopped_page_base = "about:blank";
// An address longer than this (a page can make its own as long as it likes)
// is not worth a place in the "page stopped" page: the home address is.
constexpr std::size_t max_kept_address = std::size_t{64} * 1024;

struct Recovery {
  desktop::CrashReloadRule rule;
  std::string home_address;
  std::string address;  // the page to load again
  guint pending = 0;    // the timer that loads it, if one runs
  bool stopped_page_loading = false;
  bool stopped_page_shown = false;

  ~Recovery() {
    if (pending != 0) g_source_remove(pending);
  }
};

Recovery* recovery_of(WebKitWebView* view) {
  return static_cast<Recovery*>(g_object_get_data(G_OBJECT(view), recovery_key));
}

// Runs `act` on the view later, if the view still exists then.
template <typename Act>
guint later(WebKitWebView* view, guint seconds, Act act) {
  struct Job {
    GWeakRef view;
    Act act;
  };
  auto* job = new Job{{}, std::move(act)};
  g_weak_ref_init(&job->view, view);
  auto run = [](gpointer data) -> gboolean {
    auto* pending = static_cast<Job*>(data);
    g_autoptr(WebKitWebView) alive = static_cast<WebKitWebView*>(g_weak_ref_get(&pending->view));
    if (alive != nullptr) pending->act(alive);
    return G_SOURCE_REMOVE;
  };
  auto free_job = [](gpointer data) {
    auto* done = static_cast<Job*>(data);
    g_weak_ref_clear(&done->view);
    delete done;
  };
  if (seconds == 0) return g_idle_add_full(G_PRIORITY_DEFAULT, run, job, free_job);
  return g_timeout_add_seconds_full(G_PRIORITY_DEFAULT, seconds, run, job, free_job);
}

void load_again(WebKitWebView* view) {
  Recovery* recovery = recovery_of(view);
  if (recovery == nullptr) return;
  recovery->pending = 0;
  // Loaded as a new navigation, so that the navigation policy judges the
  // address again (a reload would skip it).
  webkit_web_view_load_uri(view, recovery->address.c_str());
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                               gpointer /*data*/) {
  // Ended by the program itself: nothing to recover.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  Recovery* recovery = recovery_of(view);
  if (recovery == nullptr) return;
  // A death of the "page stopped" page keeps the address it was to load.
  if (!recovery->stopped_page_loading && !recovery->stopped_page_shown) {
    const gchar* uri = webkit_web_view_get_uri(view);
    const std::string_view current = uri != nullptr ? uri : "";
    recovery->address = !current.empty() && current.size() <= max_kept_address
                            ? std::string(current)
                            : recovery->home_address;
  }
  if (recovery->pending != 0) {
    g_source_remove(recovery->pending);
    recovery->pending = 0;
  }
  const auto wait = std::chrono::ceil<std::chrono::seconds>(
      recovery->rule.wait_after_crash(desktop::CrashReloadRule::Clock::now()));
  // Deferred: the view is still handling the death when it tells us.
  if (wait.count() <= 0) {
    recovery->pending = later(view, 0, load_again);
    return;
  }
  recovery->stopped_page_loading = true;
  later(view, 0, [wait](WebKitWebView* alive) {
    const Recovery* shown = recovery_of(alive);
    if (shown == nullptr) return;
    webkit_web_view_load_html(alive, desktop::page_stopped_html(shown->address, wait).c_str(),
                              stopped_page_base);
  });
  recovery->pending = later(view, static_cast<guint>(wait.count()), load_again);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer /*data*/) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  Recovery* recovery = recovery_of(view);
  if (recovery == nullptr) return;
  if (recovery->stopped_page_loading) {
    recovery->stopped_page_loading = false;
    recovery->stopped_page_shown = true;
    return;
  }
  // Any other page: the user asked for the page now, or it came back.
  recovery->stopped_page_shown = false;
  if (recovery->pending != 0) {
    g_source_remove(recovery->pending);
    recovery->pending = 0;
  }
}

}  // namespace

void reload_after_web_process_death(WebKitWebView* view, std::string home_address) {
  auto* recovery = new Recovery();
  recovery->home_address = std::move(home_address);
  g_object_set_data_full(G_OBJECT(view), recovery_key, recovery,
                         [](gpointer data) { delete static_cast<Recovery*>(data); });
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
}

}  // namespace shell::gtk
