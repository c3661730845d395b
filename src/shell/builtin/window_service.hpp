// The built-in "window" service: read-only questions about a window. Every
// command that would change a window (size, position, title, closing...)
// is left unbuilt and answers "Command ... not found".
#pragma once

#include <string_view>

#include "shell/builtin/shell_queries.hpp"
#include "shell/service.hpp"
#include "shell/session/invocation.hpp"

namespace shell::builtin {

class WindowService final : public Service {
 public:
  // `queries` may be null (a platform without them): every query then fails
  // with a plain text.
  explicit WindowService(ShellQueries* queries) : queries_(queries) {}
  std::string_view name() const override { return "window"; }
  bool handle(Invocation& call) override;

 private:
  ShellQueries* queries_;
};

}  // namespace shell::builtin
