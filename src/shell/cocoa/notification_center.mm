#include "shell/cocoa/notification_center.hpp"

#import <Foundation/Foundation.h>

#include <chrono>
#include <utility>

#include "shell/cocoa/app_identity.hpp"
#include "shell/cocoa/main_thread.hpp"
#include "shell/cocoa/ns_text.hpp"
#include "shell/notification/notification_buttons.hpp"
#include "shell/notification/notification_waits.hpp"

@interface VelNotificationDelegate : NSObject <NSUserNotificationCenterDelegate>
- (instancetype)initWithState:(std::weak_ptr<shell::cocoa::CocoaNotificationCenter::State>)state;
@end

namespace shell::cocoa {

namespace {

bool listed(NSUserNotificationCenter* center, std::string_view identifier) {
  NSString* wanted = ns_text(identifier);
  for (NSUserNotification* delivered in [center deliveredNotifications]) {
    if ([delivered.identifier isEqualToString:wanted]) return true;
  }
  return false;
}

Activation activation_of(NSUserNotification* notification) {
  Activation activation;
  switch (notification.activationType) {
    case NSUserNotificationActivationTypeContentsClicked:
      activation.kind = Activation::Kind::content_clicked;
      break;
    case NSUserNotificationActivationTypeActionButtonClicked:
      activation.kind = Activation::Kind::action_button_clicked;
      break;
    case NSUserNotificationActivationTypeAdditionalActionClicked:
      activation.kind = Activation::Kind::additional_action_clicked;
      activation.additional_action_identifier =
          std_text(notification.additionalActivationAction.identifier);
      break;
    case NSUserNotificationActivationTypeReplied:
      activation.kind = Activation::Kind::replied;
      break;
    default:
      activation.kind = Activation::Kind::none;
      break;
  }
  return activation;
}

}  // namespace

// Main thread only, once constructed.
struct CocoaNotificationCenter::State {
  std::string identifier;
  // For the delegate, which must not keep the state alive.
  std::weak_ptr<State> weak_self;
  NSUserNotificationCenter* center = nil;
  VelNotificationDelegate* delegate = nil;
  NSTimer* timer = nil;
  NotificationWaits waits{[] { return std::chrono::steady_clock::now(); },
                          [this](std::string_view id) { return listed(center, id); }};

  void start_checking() {
    if (timer != nil || waits.size() == 0) return;
    const double interval =
        std::chrono::duration<double>(NotificationWaits::check_interval).count();
    // In the common modes: the check, and with it the limit on delivery,
    // goes on while a modal panel, a menu or a live resize runs the loop.
    timer = [NSTimer timerWithTimeInterval:interval
                                   repeats:YES
                                     block:^(NSTimer* fired) {
                                       (void)fired;
                                       check();
                                     }];
    [[NSRunLoop mainRunLoop] addTimer:timer forMode:NSRunLoopCommonModes];
  }

  void check() {
    waits.check();
    if (waits.size() == 0) {
      [timer invalidate];
      timer = nil;
    }
  }

  void show(DesktopNotification shown, OutcomeCallback on_outcome) {
    apply_notification_identity(identifier);
    // The centre is taken once the identity is in place, on the first
    // notification: taken earlier, it is nil in a process without a bundle
    // identifier, or keeps the identity it was made with. The order is
    // checked by tools/macos-check/check_rules.py.
    if (center == nil) {
      center = [NSUserNotificationCenter defaultUserNotificationCenter];
      if (delegate == nil) delegate = [[VelNotificationDelegate alloc] initWithState:weak_self];
      center.delegate = delegate;
    }
    NSUserNotification* notification = [[NSUserNotification alloc] init];
    NSString* notification_id = [[NSUUID UUID] UUIDString];
    notification.identifier = notification_id;
    notification.title = ns_text(shown.title);
    notification.informativeText = ns_text(shown.body);
    if (shown.sound) {
      notification.soundName = *shown.sound == "NSUserNotificationDefaultSoundName"
                                   ? NSUserNotificationDefaultSoundName
                                   : ns_text(*shown.sound);
    }
    // Buttons only for a notification whose answer is followed.
    const bool followed = static_cast<bool>(on_outcome) && !shown.buttons.empty();
    const ButtonLayout layout = followed ? layout_buttons(shown.buttons) : ButtonLayout{};
    notification.hasActionButton = layout.has_action_button;
    if (layout.has_action_button)
      notification.actionButtonTitle = ns_text(layout.action_button_title);
    if (!layout.drop_down_titles.empty()) {
      NSMutableArray<NSUserNotificationAction*>* actions = [NSMutableArray array];
      for (std::size_t i = 0; i < layout.drop_down_titles.size(); ++i) {
        [actions addObject:[NSUserNotificationAction
                               actionWithIdentifier:ns_text(drop_down_identifier(i))
                                              title:ns_text(layout.drop_down_titles[i])]];
      }
      notification.additionalActions = actions;
    }
    if (followed) {
      waits.begin(std_text(notification_id), std::move(shown.buttons), std::move(on_outcome));
      start_checking();
    }
    [center deliverNotification:notification];
    // Without buttons there is nothing to answer: finished once handed over.
    if (!followed && on_outcome) on_outcome(NotificationOutcome{});
  }

  void delivered(NSUserNotification* notification) {
    waits.delivered(std_text(notification.identifier));
  }

  void activated(NSUserNotification* notification) {
    // Clicked: it leaves the centre, followed or not.
    [center removeDeliveredNotification:notification];
    waits.activated(std_text(notification.identifier), activation_of(notification));
  }
};

CocoaNotificationCenter::CocoaNotificationCenter(std::string identifier)
    : state_(std::make_shared<State>()) {
  state_->identifier = std::move(identifier);
  state_->weak_self = state_;
}

CocoaNotificationCenter::~CocoaNotificationCenter() {
  post_to_main([state = state_] {
    [state->timer invalidate];
    state->timer = nil;
    state->center.delegate = nil;
    state->waits.abandon_all();
  });
}

void CocoaNotificationCenter::show(DesktopNotification notification, OutcomeCallback on_outcome) {
  post_to_main([state = state_, notification = std::move(notification),
                on_outcome = std::move(on_outcome)]() mutable {
    state->show(std::move(notification), std::move(on_outcome));
  });
}

}  // namespace shell::cocoa

@implementation VelNotificationDelegate {
  std::weak_ptr<shell::cocoa::CocoaNotificationCenter::State> _state;
}

- (instancetype)initWithState:(std::weak_ptr<shell::cocoa::CocoaNotificationCenter::State>)state {
  if ((self = [super init])) _state = std::move(state);
  return self;
}

- (void)userNotificationCenter:(NSUserNotificationCenter*)center
        didDeliverNotification:(NSUserNotification*)notification {
  (void)center;
  if (auto state = _state.lock()) state->delivered(notification);
}

- (void)userNotificationCenter:(NSUserNotificationCenter*)center
       didActivateNotification:(NSUserNotification*)notification {
  (void)center;
  if (auto state = _state.lock()) state->activated(notification);
}

// Shown even while the application is in front.
- (BOOL)userNotificationCenter:(NSUserNotificationCenter*)center
     shouldPresentNotification:(NSUserNotification*)notification {
  (void)center;
  (void)notification;
  return YES;
}

@end
