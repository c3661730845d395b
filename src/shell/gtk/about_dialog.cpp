#include "shell/gtk/about_dialog.hpp"

#include <cstddef>

#include "config/window_icon.hpp"
#include "shell/menu/menu_model.hpp"

namespace shell::gtk {

namespace {

// The embedded icon bytes live as long as the program, so the texture
// refers to them without a copy.
GdkTexture* icon_texture(const config::WindowIcon& icon) {
  const auto expected =
      static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height) * 4;
  if (icon.width <= 0 || icon.height <= 0 || icon.rgba.size() != expected) return nullptr;
  g_autoptr(GBytes) bytes = g_bytes_new_static(icon.rgba.data(), icon.rgba.size());
  return gdk_memory_texture_new(icon.width, icon.height, GDK_MEMORY_R8G8B8A8, bytes,
                                static_cast<gsize>(icon.width) * 4);
}

GtkWidget* open_panel = nullptr;

}  // namespace

void show_about_dialog(GtkWindow* parent, const menu::AboutContent& content,
                       const config::WindowIcon& icon) {
  if (open_panel != nullptr) {
    gtk_window_present(GTK_WINDOW(open_panel));
    return;
  }
  GtkWidget* panel = gtk_about_dialog_new();
  auto* about = GTK_ABOUT_DIALOG(panel);
  gtk_about_dialog_set_program_name(about, content.name.c_str());
  gtk_about_dialog_set_version(about, content.version.c_str());
  // The panel shows its logo far larger than the embedded 32-pixel icon,
  // and larger still on a scaled screen: the installed icon set (with its
  // scalable icon) stays sharp; the embedded one is for a program run from
  // its build folder.
  const char* installed = gtk_window_get_default_icon_name();
  GtkIconTheme* theme = gtk_icon_theme_get_for_display(gtk_widget_get_display(panel));
  if (installed != nullptr && gtk_icon_theme_has_icon(theme, installed)) {
    gtk_about_dialog_set_logo_icon_name(about, installed);
  } else {
    g_autoptr(GdkTexture) logo = icon_texture(icon);
    if (logo != nullptr) gtk_about_dialog_set_logo(about, GDK_PAINTABLE(logo));
  }
  if (parent != nullptr) gtk_window_set_transient_for(GTK_WINDOW(panel), parent);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(panel), TRUE);
  open_panel = panel;
  g_signal_connect(panel, "destroy",
                   G_CALLBACK(+[](GtkWidget*, gpointer) { open_panel = nullptr; }), nullptr);
  gtk_window_present(GTK_WINDOW(panel));
}

}  // namespace shell::gtk
