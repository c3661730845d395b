// Text fields and editable areas of the page are spell-checked in the
// user's languages; WebKit keeps it off unless asked.
#pragma once

#include <webkit/webkit.h>

namespace shell::gtk {

// Call for a web view's context before the view loads its first page.
void enable_spell_checking(WebKitWebContext* context);

}  // namespace shell::gtk
