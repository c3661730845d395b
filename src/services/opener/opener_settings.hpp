// Which program opens an address outside the application, and how: a
// setting of the build per platform, carried by the configuration.
#pragma once

#include "config/desktop_settings.hpp"

namespace services::opener {

using OpenerSettings = config::OpenerProgram;

}  // namespace services::opener
