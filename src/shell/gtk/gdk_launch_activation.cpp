#include "shell/gtk/gdk_launch_activation.hpp"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
#endif
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/wayland/gdkwayland.h>
#endif

#include "shell/gtk/gobject_ptr.hpp"
#include "shell/launch_activation.hpp"

namespace shell::gtk {
namespace {

std::optional<ActivationProtocol> protocol_of(GdkDisplay* display) {
#ifdef GDK_WINDOWING_X11
  if (GDK_IS_X11_DISPLAY(display)) return ActivationProtocol::x11_startup_notification;
#endif
#ifdef GDK_WINDOWING_WAYLAND
  if (GDK_IS_WAYLAND_DISPLAY(display)) return ActivationProtocol::wayland_xdg_activation;
#endif
  (void)display;
  return std::nullopt;
}

// What is started: GDK's X11 identifier and launch feedback name it (the
// Wayland token names no program). The opener's own program, not the
// browser it will pick, which only the opener knows. The description is
// never launched, so the path goes in as it is: quoted, GLib would keep the
// quotes in the program's name and so in the identifier.
GObjectPtr<GAppInfo> program_info(std::string_view program) {
  const std::string path(program);
  return GObjectPtr<GAppInfo>(
      g_app_info_create_from_commandline(path.c_str(), nullptr, G_APP_INFO_CREATE_NONE, nullptr));
}

}  // namespace

GdkLaunchActivation::GdkLaunchActivation(std::function<GdkDisplay*()> display)
    : display_(std::move(display)) {}

std::optional<ActivationToken> GdkLaunchActivation::token_for_launch(std::string_view program) {
  GdkDisplay* display = display_ ? display_() : nullptr;
  if (display == nullptr) return std::nullopt;
  const std::optional<ActivationProtocol> protocol = protocol_of(display);
  if (!protocol) return std::nullopt;
  const GObjectPtr<GAppInfo> info = program_info(program);
  if (!info) return std::nullopt;
  const GObjectPtr<GdkAppLaunchContext> context(gdk_display_get_app_launch_context(display));
  // WebKit reports no time for the input behind a navigation. Left at
  // GDK_CURRENT_TIME, GDK stamps an X11 identifier with the display's last
  // user time, which is that input's own (it reached this window last); a
  // Wayland token carries the seat's last serial instead of a time.
  gdk_app_launch_context_set_timestamp(context.get(), GDK_CURRENT_TIME);
  // No files: for one, GDK would query it for the launch feedback's text,
  // which for a web address may block on the network.
  gchar* id = g_app_launch_context_get_startup_notify_id(G_APP_LAUNCH_CONTEXT(context.get()),
                                                         info.get(), nullptr);
  if (id == nullptr) return std::nullopt;
  ActivationToken token{*protocol, id};
  g_free(id);
  return token;
}

void GdkLaunchActivation::launch_failed(const ActivationToken& token) {
  GdkDisplay* display = display_ ? display_() : nullptr;
  if (display == nullptr) return;
  // GDK keeps the launch feedback per display, not per context.
  const GObjectPtr<GdkAppLaunchContext> context(gdk_display_get_app_launch_context(display));
  g_app_launch_context_launch_failed(G_APP_LAUNCH_CONTEXT(context.get()), token.value.c_str());
}

}  // namespace shell::gtk
