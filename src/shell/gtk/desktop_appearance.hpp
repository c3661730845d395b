// The window's widgets and the page's prefers-color-scheme follow the
// desktop's light or dark preference, read from the freedesktop Settings
// portal over the session bus and followed live as the user changes it.
// GTK 4.8 on its own asks no portal; telling it through GtkSettings is enough
// for both the widgets and the web view, which reads the same setting.
#pragma once

namespace shell::gtk {

// Call once, after GTK is initialised, on the main thread.
void follow_desktop_appearance();

}  // namespace shell::gtk
