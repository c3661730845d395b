// Errors of the window shell, described in a sentence for the failure line.
#pragma once

#include <string>
#include <utility>

#include "support/expected.hpp"

namespace shell {

struct ShellError {
  std::string description;
};

template <class T>
using Result = support::expected<T, ShellError>;

inline support::unexpected<ShellError> fail(std::string description) {
  return support::unexpected(ShellError{std::move(description)});
}

}  // namespace shell
