// The built-in "app" service: the application's identity for pages.
#pragma once

#include <string>
#include <string_view>

#include "shell/service.hpp"
#include "shell/session/invocation.hpp"
#include "support/expected.hpp"

namespace shell::builtin {

class AppService final : public Service {
 public:
  std::string_view name() const override { return "app"; }
  support::expected<void, std::string> setup(ServiceContext& context) override;
  bool handle(Invocation& call) override;

 private:
  std::string name_;
  std::string version_;
  std::string identifier_;
};

}  // namespace shell::builtin
