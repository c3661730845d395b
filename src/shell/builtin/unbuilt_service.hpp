// A built-in service whose commands this shell does not offer to pages
// (events, images, menus, paths, resources, status-bar items). It is
// registered so that an admitted call finds its service and is answered
// "Command <name> not found" rather than "plugin <service> not found".
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "shell/service.hpp"

namespace shell::builtin {

class UnbuiltService final : public Service {
 public:
  explicit UnbuiltService(std::string name) : name_(std::move(name)) {}
  std::string_view name() const override { return name_; }

 private:
  std::string name_;
};

}  // namespace shell::builtin
