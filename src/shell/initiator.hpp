// Who started something the application does for a page: the user, with a
// click, a key or a menu item, or the page on its own. The desktop grants a
// program started for the user the focus it would refuse to one a page
// started by itself, so the two must not be confused.
#pragma once

namespace shell {

enum class Initiator {
  // A timer, a load, a script without the user's gesture; also every
  // opening whose origin the platform does not report.
  page,
  // The web view marked the navigation as following the user's input, or a
  // menu item of the application was chosen.
  user,
};

}  // namespace shell
