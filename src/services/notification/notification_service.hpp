// The "notification" service: desktop notifications for the page behind its
// standard Notification interface.
#pragma once

#include "shell/service.hpp"

namespace services::notification {

class NotificationService final : public shell::Service {
 public:
  std::string_view name() const override { return "notification"; }
};

}  // namespace services::notification
