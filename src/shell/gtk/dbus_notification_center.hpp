// The desktop's notification server (org.freedesktop.Notifications), spoken
// to over the session bus with GDBus. Every call is asynchronous and every
// wait for the user's answer is a record on the main loop, not a thread: a
// page may raise thousands of notifications.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "shell/notification/notification_center.hpp"

namespace shell::gtk {

class DbusNotificationCenter final : public NotificationCenter {
 public:
  // Called when the user clicked a notification or picked a button, with
  // the activation token the server handed over for it (may be empty).
  using BringForward = std::function<void(const std::string& activation_token)>;

  // `app_name` names the sender; `desktop_entry` (the application
  // identifier) lets the server find the application's entry and icon.
  DbusNotificationCenter(std::string app_name, std::string desktop_entry,
                         BringForward bring_forward);
  ~DbusNotificationCenter() override;
  DbusNotificationCenter(const DbusNotificationCenter&) = delete;
  DbusNotificationCenter& operator=(const DbusNotificationCenter&) = delete;

  void show(DesktopNotification notification, OutcomeCallback on_outcome) override;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace shell::gtk
