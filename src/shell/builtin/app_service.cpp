#include "shell/builtin/app_service.hpp"

#include <string>

#include "config/configuration.hpp"
#include "shell/service.hpp"
#include "shell/session/invocation.hpp"
#include "support/expected.hpp"

namespace shell::builtin {

support::expected<void, std::string> AppService::setup(ServiceContext& context) {
  const auto& configuration = context.configuration();
  name_ = configuration.package.name;
  version_ = configuration.package.version.to_string();
  identifier_ = configuration.settings.identifier;
  return {};
}

bool AppService::handle(Invocation& call) {
  const std::string& command = call.command;
  if (command == "name") {
    call.responder->resolve(name_);
  } else if (command == "version") {
    call.responder->resolve(version_);
  } else if (command == "identifier") {
    call.responder->resolve(identifier_);
  } else if (command == "shell_version") {
    // The window shell is built with the application, from the same tree,
    // and carries its version.
    call.responder->resolve(version_);
  } else if (command == "bundle_type") {
    // The running program cannot tell which package format installed it.
    call.responder->resolve(nullptr);
  } else if (command == "supports_multiple_windows") {
    call.responder->resolve(false);
  } else if (command == "register_listener" || command == "remove_listener") {
    // The shell raises no application events that a page could hear.
    call.responder->resolve(nullptr);
  } else {
    return false;
  }
  return true;
}

}  // namespace shell::builtin
