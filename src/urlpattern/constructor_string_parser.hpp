// URL Pattern Standard, "Constructor string parsing": splits a pattern
// written as one URL-like string ("https://*.example.com/:id") into the
// component pattern strings of an init.
#pragma once

#include <functional>
#include <string_view>

#include "urlpattern/init.hpp"
#include "urlpattern/pattern_error.hpp"

namespace urlpattern {

// Whether a protocol pattern string can match a special scheme; the parser
// needs it to decide whether an authority follows and what an absent
// pathname defaults to. Compiling that answer needs the URL library, so it
// comes from the caller.
using SpecialSchemeCheck = std::function<Result<bool>(std::string_view protocol_pattern)>;

// The components found, as pattern strings (not yet canonicalised); the
// base_url member is left empty.
Result<Init> parse_constructor_string(std::string_view input,
                                      const SpecialSchemeCheck& protocol_matches_special_scheme);

}  // namespace urlpattern
