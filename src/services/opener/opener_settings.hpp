// Which program opens an address outside the application, and how.
#pragma once

#include <string>

namespace services::opener {

struct OpenerSettings {
  // Absolute path of the system's open service ("/usr/bin/xdg-open").
  std::string program;
  // The argument that ends the program's options, put before the text
  // ("--"); empty for a program that has none, which makes texts beginning
  // with "-" unsafe to hand over.
  std::string separator;
};

// The settings compiled into this build.
OpenerSettings opener_settings_of_build();

}  // namespace services::opener
