// How every step of building a URL pattern fails: a reason, as a value.
#pragma once

#include <string>

#include "support/expected.hpp"

namespace urlpattern {

struct PatternError {
  std::string reason;  // e.g. "invalid pattern: unbalanced group"
};

template <class T>
using Result = support::expected<T, PatternError>;

}  // namespace urlpattern
