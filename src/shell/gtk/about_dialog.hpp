// The About panel: the application's name, version and icon, nothing else.
#pragma once

#include <gtk/gtk.h>

#include "config/window_icon.hpp"
#include "shell/menu/menu_model.hpp"

namespace shell::gtk {

// Shows the panel beside `parent` (may be null); a panel already open is
// brought to the front instead of opening a second one.
void show_about_dialog(GtkWindow* parent, const menu::AboutContent& content,
                       const config::WindowIcon& icon);

}  // namespace shell::gtk
