/*
 * Turns the build's opener program and separator into the settings value used at run time.
 */
#include "services/opener/opener_settings.hpp"

#include "config/build_settings.hpp"

namespace services::opener {

OpenerSettings opener_settings_of_build() {
  return OpenerSettings{std::string(config::build::opener_program),
                        std::string(config::build::opener_separator)};
}

}  // namespace services::opener
