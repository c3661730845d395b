// The built-in "webview" service: which web views exist, and where. The
// developer tools toggle is left unbuilt: the tools are off in this shell.
#pragma once

#include <string_view>

#include "shell/builtin/shell_queries.hpp"
#include "shell/service.hpp"
#include "shell/session/invocation.hpp"

namespace shell::builtin {

class WebviewService final : public Service {
 public:
  explicit WebviewService(ShellQueries* queries) : queries_(queries) {}
  std::string_view name() const override { return "webview"; }
  bool handle(Invocation& call) override;

 private:
  ShellQueries* queries_;
};

}  // namespace shell::builtin
