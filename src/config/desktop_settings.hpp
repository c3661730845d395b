// Settings of the build that the application's own parts read beside the
// record: the main window's title, which hosts stay in the window and how an
// address is opened outside. The window shell reads none of them.
#pragma once

#include <string>
#include <vector>

namespace config {

struct NavigationSettings {
  // Kept in the window over https, compared with the serialised host; the
  // host of the front-end address unless the build names another.
  std::string app_host;
  // Every https host that ends with it is kept; it begins with a dot, so the
  // bare domain itself is not.
  std::string sign_in_host_suffix;
};

struct OpenerProgram {
  // Absolute path of the system's open service ("/usr/bin/xdg-open",
  // "/usr/bin/open").
  std::string program;
  // The argument that ends the program's options, put before the text
  // ("--"); empty for a program that has none, which makes texts beginning
  // with "-" unsafe to hand over.
  std::string separator;
};

struct DesktopSettings {
  // The product name and the build's suffix (" (demo)" for the demo build).
  std::string window_title;
  NavigationSettings navigation;
  OpenerProgram opener;
  // Schemes of the addresses that may be opened outside the application, in
  // lower case without the colon; every other address is dropped.
  std::vector<std::string> outside_schemes;
};

}  // namespace config
