#include "shell/gtk/desktop_appearance.hpp"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <optional>

#include "shell/desktop/coalesced_value.hpp"
#include "shell/desktop/color_scheme.hpp"

namespace shell::gtk {

namespace {

constexpr const char* portal_name = "org.freedesktop.portal.Desktop";
constexpr const char* portal_path = "/org/freedesktop/portal/desktop";
constexpr const char* settings_interface = "org.freedesktop.portal.Settings";
constexpr const char* appearance_namespace = "org.freedesktop.appearance";
constexpr const char* color_scheme_key = "color-scheme";
constexpr const char* prefer_dark_property = "gtk-application-prefer-dark-theme";
// One frame at 60 Hz: the most often a change of appearance is applied.
constexpr guint frame_ms = 16;

// Lives for the run: the preference is followed until the process ends.
struct Appearance {
  GtkSettings* settings = nullptr;
  bool toolkit_dark = false;  // GTK's own choice, from before ours
  GDBusConnection* connection = nullptr;
  bool tried_read = false;  // the older Read, after ReadOne was refused
  // Each change restyles the window and the page: a storm of changes is
  // applied once a frame, with its latest value.
  desktop::CoalescedValue<desktop::ColorScheme> changes;
  // A change heard is newer than any answer to the first read.
  bool heard_change = false;
};

Appearance& appearance() {
  static Appearance state;
  return state;
}

void apply(std::optional<desktop::ColorScheme> portal) {
  Appearance& state = appearance();
  const gboolean dark = desktop::appearance_is_dark(portal, state.toolkit_dark) ? TRUE : FALSE;
  gboolean current = FALSE;
  g_object_get(state.settings, prefer_dark_property, &current, nullptr);
  if (current != dark) g_object_set(state.settings, prefer_dark_property, dark, nullptr);
}

// The value wrapped in at most two variants (Read wraps it twice, ReadOne
// and SettingChanged once); anything but a uint32 is no answer.
std::optional<desktop::ColorScheme> scheme_of(GVariant* value) {
  g_autoptr(GVariant) inner = g_variant_ref(value);
  for (int depth = 0; depth < 2 && g_variant_is_of_type(inner, G_VARIANT_TYPE_VARIANT); ++depth) {
    g_autoptr(GVariant) outer = g_steal_pointer(&inner);
    inner = g_variant_get_variant(outer);
  }
  if (!g_variant_is_of_type(inner, G_VARIANT_TYPE_UINT32)) return std::nullopt;
  return desktop::color_scheme_from_portal(g_variant_get_uint32(inner));
}

void read_setting(const char* method);

void on_read(GObject* source, GAsyncResult* result, gpointer /*data*/) {
  g_autoptr(GError) error = nullptr;
  g_autoptr(GVariant) reply =
      g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (reply == nullptr) {
    const bool unknown_method = g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD);
    // Portals before version 2 know only Read. Anything else (no portal,
    // no such setting) leaves GTK's own choice standing.
    if (unknown_method && !appearance().tried_read) {
      appearance().tried_read = true;
      read_setting("Read");
    }
    return;
  }
  if (appearance().heard_change) return;
  g_autoptr(GVariant) value = nullptr;
  g_variant_get(reply, "(v)", &value);
  if (auto scheme = scheme_of(value)) apply(scheme);
}

void apply_latest_change() {
  if (auto scheme = appearance().changes.take()) apply(*scheme);
}

void read_setting(const char* method) {
  g_dbus_connection_call(appearance().connection, portal_name, portal_path, settings_interface,
                         method, g_variant_new("(ss)", appearance_namespace, color_scheme_key),
                         G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &on_read,
                         nullptr);
}

void on_setting_changed(GDBusConnection* /*connection*/, const gchar* /*sender*/,
                        const gchar* /*path*/, const gchar* /*interface*/, const gchar* /*signal*/,
                        GVariant* parameters, gpointer /*data*/) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
  const gchar* name_space = nullptr;
  const gchar* key = nullptr;
  g_autoptr(GVariant) value = nullptr;
  g_variant_get(parameters, "(&s&sv)", &name_space, &key, &value);
  if (g_strcmp0(name_space, appearance_namespace) == 0 && g_strcmp0(key, color_scheme_key) == 0) {
    // A value of another type is no statement: the current look stays.
    const auto scheme = scheme_of(value);
    if (!scheme) return;
    appearance().heard_change = true;
    if (appearance().changes.offer(*scheme)) {
      g_timeout_add_once(
          frame_ms, [](gpointer) { apply_latest_change(); }, nullptr);
    }
  }
}

void on_bus(GObject* /*source*/, GAsyncResult* result, gpointer /*data*/) {
  g_autoptr(GError) error = nullptr;
  GDBusConnection* connection = g_bus_get_finish(result, &error);
  if (connection == nullptr) return;  // no session bus: GTK's own choice stands
  // Kept for the run, like the rest of the state.
  appearance().connection = connection;
  // Subscribed before reading, so that a change between the two is not lost.
  g_dbus_connection_signal_subscribe(connection, portal_name, settings_interface, "SettingChanged",
                                     portal_path, appearance_namespace, G_DBUS_SIGNAL_FLAGS_NONE,
                                     &on_setting_changed, nullptr, nullptr);
  read_setting("ReadOne");
}

}  // namespace

void follow_desktop_appearance() {
  Appearance& state = appearance();
  if (state.settings != nullptr) return;
  state.settings = gtk_settings_get_default();
  if (state.settings == nullptr) return;
  gboolean toolkit_dark = FALSE;
  g_object_get(state.settings, prefer_dark_property, &toolkit_dark, nullptr);
  state.toolkit_dark = toolkit_dark != FALSE;
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, &on_bus, nullptr);
}

}  // namespace shell::gtk
