// Text fields and editable areas of the page are spell-checked in the
// user's languages; WebKit keeps it off unless asked.
#pragma once

namespace shell::gtk {

// Call once, before the first web view loads.
void enable_spell_checking();

}  // namespace shell::gtk
