// Dialogs that WebKit runs in a loop of their own (the print dialog a page
// asked for) hold the process for as long as they are up: a window of the
// application that closes, or a quit, would otherwise leave the process
// running until the user answered such a dialog.
#pragma once

#include <gtk/gtk.h>

namespace shell::gtk {

// Closes every window that is not one of `application`'s; true when there
// was one. Their loops end when they close, once control returns to them.
bool close_foreign_dialogs(GtkApplication* application);

// A close of `window` (the title bar's button, Close Window) first closes
// such dialogs and closes the window only once their loops have returned,
// so that its web view is never destroyed from inside one. Call once.
void close_dialogs_before_closing(GtkWindow* window);

}  // namespace shell::gtk
