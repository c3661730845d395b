// The desktop's notification centre on macOS: the legacy user notification
// centre, with a delegate for deliveries and clicks, the delivered list
// polled for dismissals, and the buttons laid out none / one / "Options".
#pragma once

#include <memory>
#include <string>

#include "shell/notification/notification_center.hpp"

namespace shell::cocoa {

class CocoaNotificationCenter final : public NotificationCenter {
 public:
  explicit CocoaNotificationCenter(std::string identifier);
  ~CocoaNotificationCenter() override;
  CocoaNotificationCenter(const CocoaNotificationCenter&) = delete;
  CocoaNotificationCenter& operator=(const CocoaNotificationCenter&) = delete;

  void show(DesktopNotification notification, OutcomeCallback on_outcome) override;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace shell::cocoa
