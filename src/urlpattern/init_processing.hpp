// URL Pattern Standard, "URLPatternInit processing": fills an init's
// components from its base URL and canonicalises them, either as pattern
// strings (building a pattern) or as plain values (matching an input).
#pragma once

#include <optional>
#include <string>

#include "urlpattern/init.hpp"
#include "urlpattern/pattern_error.hpp"

namespace urlpattern {

enum class InitType { pattern, url };

// `defaults` supplies the starting value of each component (the standard's
// protocol..hash arguments); its base_url is ignored.
Result<Init> process_init(const Init& init, InitType type, const Init& defaults);

}  // namespace urlpattern
