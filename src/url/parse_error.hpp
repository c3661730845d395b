// The failure value shared by the URL and host parsers.
#pragma once

#include <string>

#include "support/expected.hpp"

namespace url {

// Why a parse failed, as a short English text ("invalid host", ...).
struct ParseError {
  std::string reason;
};

template <class T>
using Result = support::expected<T, ParseError>;

}  // namespace url
