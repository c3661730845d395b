#include "shell/gtk/gtk_backend.hpp"

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bridge/bridge_script.hpp"
#include "config/configuration.hpp"
#include "shell/backend.hpp"
#include "shell/builtin/shell_queries.hpp"
#include "shell/child_reaper.hpp"
#include "shell/gtk/app_menu.hpp"
#include "shell/gtk/bridge_attachment.hpp"
#include "shell/gtk/dbus_notification_center.hpp"
#include "shell/gtk/desktop_appearance.hpp"
#include "shell/gtk/dialogs_before_close.hpp"
#include "shell/gtk/gdk_launch_activation.hpp"
#include "shell/gtk/glib_child_reaper.hpp"
#include "shell/gtk/gobject_ptr.hpp"
#include "shell/gtk/messages.hpp"
#include "shell/gtk/native_window.hpp"
#include "shell/gtk/print_requests.hpp"
#include "shell/gtk/spell_checking.hpp"
#include "shell/gtk/wayland_frames.hpp"
#include "shell/gtk/web_process_recovery.hpp"
#include "shell/gtk/web_view_factory.hpp"
#include "shell/gtk/window_activation.hpp"
#include "shell/gtk/window_queries.hpp"
#include "shell/launch_activation.hpp"
#include "shell/messages.hpp"
#include "shell/notification/notification_center.hpp"
#include "shell/shell_error.hpp"
#include "shell/webview/renderer_choice.hpp"
#include "shell/window_spec.hpp"

namespace shell::gtk {

namespace {

class GtkBackend final : public Backend {
 public:
  explicit GtkBackend(bool composite_pages) : composite_pages_(composite_pages) {}
  ~GtkBackend() override = default;

  Result<void> init(const config::Configuration& configuration) override {
    // The program takes no arguments, so GLib never learns its name from
    // argv; set it, so that the window's class matches the desktop entry.
    g_set_prgname(configuration.package.package_name.c_str());
    if (!gtk_init_check()) {
      return fail(std::string(messages::no_display));
    }
    follow_desktop_appearance();
    choose_web_frame_transport(gdk_display_get_default());
    identifier_ = configuration.settings.identifier;
    front_end_ = configuration.settings.front_end_address;
    const std::string name = configuration.package.name;
    g_set_application_name(name.c_str());
    // The desktop entry and the icon are named by the identifier.
    gtk_window_set_default_icon_name(identifier_.c_str());
    // Registering the identifier on the session bus makes the application
    // single-instance: a second launch activates the first and exits.
    application_.reset(gtk_application_new(identifier_.c_str(), G_APPLICATION_DEFAULT_FLAGS));
    notifications_ = std::make_unique<DbusNotificationCenter>(
        name, identifier_, [this](const std::string& activation_token) {
          for (const auto& [label, parts] : windows_.entries()) {
            bring_forward(parts.window, activation_token);
          }
        });
    install_app_menu(application_.get(), configuration);
    return {};
  }

  int run(std::function<void()> on_ready) override {
    on_ready_ = std::move(on_ready);
    g_signal_connect(application_.get(), "activate", G_CALLBACK(&GtkBackend::on_activate), this);
    return g_application_run(G_APPLICATION(application_.get()), 0, nullptr);
  }

  Result<void> create_window(const WindowSpec& spec,
                             const std::vector<std::string_view>& page_scripts) override {
    WebKitWebView* view = create_web_view(spec, persistent_network_session(identifier_),
                                          page_scripts, composite_pages_);
    attach_bridge(view, spec.label, call_route_, front_end_);
    reload_after_web_process_death(view, spec.address.href());
    gate_print_requests(view);
    // The load launches the web process, whose start (sandbox, libraries)
    // is the longest wait before the first request: it begins before the
    // window is built, which it does not need. The page sees the window
    // only once it runs, long after the window is shown.
    webkit_web_view_load_uri(view, spec.address.href().c_str());
    // Opening the dictionaries blocks this thread for tens of milliseconds:
    // while the web process starts (no text can be checked before it shows
    // the page), and before the window is shown. A block between showing the
    // window and its first frame, or when the first load commits, leaves the
    // window redrawing for seconds (three to four times the CPU in the ten
    // seconds after load, measured).
    enable_spell_checking(webkit_web_view_get_context(view));
    GtkWindow* window = create_native_window(application_.get(), spec, view);
    close_dialogs_before_closing(window);
    windows_.add(spec.label, GtkWindowParts{window, view});
    auto* forget = new WindowEntry{this, spec.label};
    g_signal_connect_data(window, "destroy", G_CALLBACK(&GtkBackend::on_window_destroyed), forget,
                          &GtkBackend::free_window_entry, GConnectFlags{});
    gtk_window_present(window);
    return {};
  }

  bool has_window(std::string_view label) const override { return windows_.contains(label); }

  ChildReaper& child_reaper() override { return reaper_; }

  // WebKitGTK copies a request's whole body into this process before any
  // handler of ours runs, so the bridge takes no requests here: a page's
  // request on the bridge's scheme never reaches this process at all.
  bridge::Transport bridge_transport() const override { return bridge::Transport::messages_only; }
  void set_call_route(CallRoute route) override { call_route_ = std::move(route); }
  builtin::ShellQueries* shell_queries() override { return &queries_; }

  NotificationCenter& notification_center() override {
    return notifications_ ? *notifications_ : Backend::notification_center();
  }

  LaunchActivation& launch_activation() override { return activation_; }

 private:
  // The display of the window the user acted in; the application has one.
  GdkDisplay* window_display() const {
    GtkWindow* window =
        application_ ? gtk_application_get_active_window(application_.get()) : nullptr;
    return window != nullptr ? gtk_widget_get_display(GTK_WIDGET(window))
                             : gdk_display_get_default();
  }

  struct WindowEntry {
    GtkBackend* backend;
    std::string label;
  };
  static void on_window_destroyed(GtkWidget* /*window*/, gpointer data) {
    auto* entry = static_cast<WindowEntry*>(data);
    entry->backend->windows_.remove(entry->label);
  }
  static void free_window_entry(gpointer data, GClosure* /*closure*/) {
    delete static_cast<WindowEntry*>(data);
  }

  static void on_activate(GApplication* /*application*/, gpointer data) {
    auto* self = static_cast<GtkBackend*>(data);
    if (!self->ready_) {
      self->ready_ = true;
      self->on_ready_();
      return;
    }
    // Activated again, by a second launch: bring the window to the front,
    // create none.
    for (const auto& [label, parts] : self->windows_.entries()) gtk_window_present(parts.window);
  }

  bool composite_pages_;
  std::string identifier_;
  std::optional<url::Url> front_end_;
  CallRoute call_route_;
  GtkWindows windows_;
  GtkShellQueries queries_{windows_, gtk_window_reader()};
  GObjectPtr<GtkApplication> application_;
  std::function<void()> on_ready_;
  bool ready_ = false;
  // Before the reaper: the reaper's callbacks may still report to it.
  GdkLaunchActivation activation_{[this] { return window_display(); }};
  GlibChildReaper reaper_;
  std::unique_ptr<DbusNotificationCenter> notifications_;
};

}  // namespace

std::unique_ptr<Backend> make_backend(const RendererChoice& renderer) {
  return std::make_unique<GtkBackend>(renderer.composite_pages);
}

}  // namespace shell::gtk
