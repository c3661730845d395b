#include "shell/cocoa/cocoa_backend.hpp"

#import <AppKit/AppKit.h>

#include <string>
#include <utility>

#include "bridge/bridge_script.hpp"
#include "shell/builtin/shell_queries.hpp"
#include "shell/cocoa/app_menu.hpp"
#include "shell/cocoa/child_reaper.hpp"
#include "shell/cocoa/main_thread.hpp"
#include "shell/cocoa/native_window.hpp"
#include "shell/cocoa/notification_center.hpp"
#include "shell/cocoa/ns_text.hpp"
#include "shell/cocoa/web_view.hpp"
#include "shell/cocoa/window_queries.hpp"
#include "shell/session/document_session.hpp"
#include "shell/window_registry.hpp"

// The application's run events: ready once, quit when the last window
// closes, nothing of our own on re-activation.
@interface VelApplicationDelegate : NSObject <NSApplicationDelegate>
- (instancetype)initWithReady:(std::function<void()>)onReady;
@end

// Forgets a window when it closes; holds what the window's web view only
// references weakly.
@interface VelWindowDelegate : NSObject <NSWindowDelegate>
- (instancetype)initWithClosed:(std::function<void()>)onClosed
                         parts:(shell::cocoa::WebViewParts)parts
                       session:(std::shared_ptr<shell::DocumentSession>)session;
@end

@implementation VelApplicationDelegate {
  std::function<void()> _onReady;
  bool _ready;
}

- (instancetype)initWithReady:(std::function<void()>)onReady {
  if ((self = [super init])) {
    _onReady = std::move(onReady);
    _ready = false;
  }
  return self;
}

- (void)applicationDidFinishLaunching:(NSNotification*)notification {
  (void)notification;
  if (_ready) return;
  _ready = true;
  // From macOS 14 the flag of activateIgnoringOtherApps: has no effect and
  // the call is deprecated; activate asks for the same, cooperatively.
  if (@available(macOS 14.0, *)) {
    [NSApp activate];
  } else {
    [NSApp activateIgnoringOtherApps:YES];
  }
  if (_onReady) _onReady();
}

- (BOOL)applicationShouldTerminateAfterLastWindowClosed:(NSApplication*)sender {
  (void)sender;
  return YES;
}

// Re-activating (a click on the Dock icon) creates no window.
- (BOOL)applicationShouldHandleReopen:(NSApplication*)sender hasVisibleWindows:(BOOL)flag {
  (void)sender;
  (void)flag;
  return NO;
}

@end

@implementation VelWindowDelegate {
  std::function<void()> _onClosed;
  shell::cocoa::WebViewParts _parts;
  std::shared_ptr<shell::DocumentSession> _session;
}

- (instancetype)initWithClosed:(std::function<void()>)onClosed
                         parts:(shell::cocoa::WebViewParts)parts
                       session:(std::shared_ptr<shell::DocumentSession>)session {
  if ((self = [super init])) {
    _onClosed = std::move(onClosed);
    _parts = parts;
    _session = std::move(session);
  }
  return self;
}

- (void)windowWillClose:(NSNotification*)notification {
  (void)notification;
  _session->closed();
  // Forgetting the window lets this delegate go, and with it the member
  // that would be running: run a copy of our own.
  const std::function<void()> onClosed = _onClosed;
  if (onClosed) onClosed();
}

@end

namespace shell::cocoa {

namespace {

class CocoaBackend final : public Backend {
 public:
  Result<void> init(const config::Configuration& configuration) override {
    [NSApplication sharedApplication];
    // A regular application with a Dock icon and a menu bar, also when
    // started outside a bundle.
    [NSApp setActivationPolicy:NSApplicationActivationPolicyRegular];
    identifier_ = configuration.settings.identifier;
    front_end_ = configuration.settings.front_end_address;
    about_ = install_app_menu(configuration);
    notifications_ = std::make_unique<CocoaNotificationCenter>(identifier_);
    return {};
  }

  int run(std::function<void()> on_ready) override {
    delegate_ = [[VelApplicationDelegate alloc] initWithReady:std::move(on_ready)];
    [NSApp setDelegate:delegate_];
    // Returns only if the loop is stopped; terminate: ends the process
    // with status 0 from inside it.
    [NSApp run];
    return 0;
  }

  Result<void> create_window(const WindowSpec& spec,
                             const std::vector<std::string_view>& page_scripts) override {
    auto target = std::make_shared<ScriptTarget>();
    auto session = DocumentSession::create({
        .window_label = spec.label,
        .front_end = front_end_,
        .route = call_route_,
        .post_to_main = &post_to_main,
        .run_script = script_runner(target),
    });
    WebViewParts parts = create_web_view(spec, page_scripts, session);
    target->view = parts.view;
    NSWindow* window = create_native_window(spec, parts.view);
    const std::string label = spec.label;
    VelWindowDelegate* delegate =
        [[VelWindowDelegate alloc] initWithClosed:[this, label] { windows_.remove(label); }
                                            parts:parts
                                          session:session];
    [window setDelegate:delegate];
    windows_.add(label, CocoaWindowParts{window, parts.view, delegate});
    NSURL* address = [NSURL URLWithString:ns_text(spec.address.href())];
    if (address != nil) [parts.view loadRequest:[NSURLRequest requestWithURL:address]];
    [window makeKeyAndOrderFront:nil];
    return {};
  }

  bool has_window(std::string_view label) const override { return windows_.contains(label); }
  builtin::ShellQueries* shell_queries() override { return &queries_; }

  // WKWebView hands a scheme task's request to us with its body unread,
  // and the handler never reads it.
  bridge::Transport bridge_transport() const override { return bridge::Transport::requests_first; }
  ChildReaper& child_reaper() override { return reaper_; }
  void set_call_route(CallRoute route) override { call_route_ = std::move(route); }

  NotificationCenter& notification_center() override {
    return notifications_ ? *notifications_ : Backend::notification_center();
  }

 private:
  std::string identifier_;
  std::optional<url::Url> front_end_;
  CallRoute call_route_;
  VelAboutTarget* about_ = nil;
  VelApplicationDelegate* delegate_ = nil;
  CocoaWindows windows_;
  CocoaShellQueries queries_{windows_, cocoa_window_reader()};
  CocoaChildReaper reaper_;
  std::unique_ptr<CocoaNotificationCenter> notifications_;
};

}  // namespace

std::unique_ptr<Backend> make_backend() { return std::make_unique<CocoaBackend>(); }

}  // namespace shell::cocoa
