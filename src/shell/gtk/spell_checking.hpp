// Text fields and editable areas of the page are spell-checked in the
// user's languages; WebKit keeps it off unless asked.
#pragma once

#include <webkit/webkit.h>

namespace shell::gtk {

// Turns spell checking on for the view's context when its first load
// commits: the page can show no text field before that, and opening the
// dictionaries blocks this thread for tens of milliseconds, which earlier on
// holds up the web process's start while it waits for this process.
void enable_spell_checking_at_first_commit(WebKitWebView* view);

}  // namespace shell::gtk
