// The "notification" service: desktop notifications for the page behind its
// standard Notification interface, with action buttons and the
// "actionPerformed" event for pages that listen for the user's answer.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "services/notification/action_types.hpp"
#include "services/notification/listeners.hpp"
#include "shell/notification/notification_center.hpp"
#include "shell/service.hpp"
#include "shell/session/invocation.hpp"
#include "support/expected.hpp"

namespace services::notification {

class NotificationService final : public shell::Service {
 public:
  NotificationService();

  std::string_view name() const override { return "notification"; }
  std::optional<std::string_view> page_script() const override;
  support::expected<void, std::string> setup(shell::ServiceContext& context) override;
  // The commands this desktop implements; the other granted ones (cancel,
  // show, batch, ...) are left unhandled, so the bridge reports them as not
  // found.
  bool handle(shell::Invocation& call) override;

 private:
  void notify(shell::Invocation& call);
  void register_action_types(shell::Invocation& call);
  void register_listener(shell::Invocation& call);
  void remove_listener(shell::Invocation& call);
  void remove_active(shell::Invocation& call);

  std::string product_name_;
  shell::SilentNotificationCenter no_center_;
  shell::NotificationCenter* center_ = &no_center_;
  std::shared_ptr<ActionTypeRegistry> action_types_;
  // Shared with the answers still awaited, which read it when they arrive.
  std::shared_ptr<ListenerList> listeners_;
};

}  // namespace services::notification
