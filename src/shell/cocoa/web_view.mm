#include "shell/cocoa/web_view.hpp"

#include "bridge/bridge_script.hpp"
#include "shell/cocoa/bridge_message_handler.hpp"
#include "shell/cocoa/bridge_page_world_handler.hpp"
#include "shell/cocoa/bridge_scheme_handler.hpp"
#include "shell/cocoa/navigation_delegate.hpp"
#include "shell/cocoa/ns_text.hpp"
#include "shell/cocoa/ui_delegate.hpp"
#include "shell/session/bridge_transport.hpp"
#include "shell/session/document_session.hpp"

namespace {

bool carries_files(id<NSDraggingInfo> info) {
  if (info == nil) return false;
  return [[info draggingPasteboard] availableTypeFromArray:@[ NSPasteboardTypeFileURL ]] != nil;
}

}  // namespace

@implementation VelWebView

// The dragging-destination methods are optional: WKWebView implements some
// of them and not others (-concludeDragOperation: among those it leaves
// out), and which ones may change between releases. A message to super for
// a method it lacks raises "unrecognized selector", so each one is sent
// only when WKWebView answers it; otherwise the answer is a plain view's
// (tools/macos-check/check_selectors.py looks for this guard).

- (NSDragOperation)draggingEntered:(id<NSDraggingInfo>)sender {
  if (carries_files(sender)) return NSDragOperationCopy;
  if ([WKWebView instancesRespondToSelector:_cmd]) return [super draggingEntered:sender];
  return NSDragOperationNone;
}

- (NSDragOperation)draggingUpdated:(id<NSDraggingInfo>)sender {
  if (carries_files(sender)) return NSDragOperationCopy;
  if ([WKWebView instancesRespondToSelector:_cmd]) return [super draggingUpdated:sender];
  return NSDragOperationNone;
}

- (void)draggingExited:(id<NSDraggingInfo>)sender {
  if (carries_files(sender)) return;
  if ([WKWebView instancesRespondToSelector:_cmd]) [super draggingExited:sender];
}

- (BOOL)prepareForDragOperation:(id<NSDraggingInfo>)sender {
  if (carries_files(sender)) return YES;
  if ([WKWebView instancesRespondToSelector:_cmd]) return [super prepareForDragOperation:sender];
  return NO;
}

- (BOOL)performDragOperation:(id<NSDraggingInfo>)sender {
  // Taken and handled: the page sees no drop.
  if (carries_files(sender)) return YES;
  if ([WKWebView instancesRespondToSelector:_cmd]) return [super performDragOperation:sender];
  return NO;
}

- (void)concludeDragOperation:(id<NSDraggingInfo>)sender {
  if (carries_files(sender)) return;
  if ([WKWebView instancesRespondToSelector:_cmd]) [super concludeDragOperation:sender];
}

@end

namespace shell::cocoa {

namespace {

void add_main_frame_script(WKUserContentController* controller, std::string_view source) {
  WKUserScript* script =
      [[WKUserScript alloc] initWithSource:ns_text(source)
                             injectionTime:WKUserScriptInjectionTimeAtDocumentStart
                          forMainFrameOnly:YES];
  [controller addUserScript:script];
}

}  // namespace

WebViewParts create_web_view(const WindowSpec& spec,
                             const std::vector<std::string_view>& page_scripts,
                             const std::shared_ptr<DocumentSession>& session) {
  WKWebViewConfiguration* configuration = [[WKWebViewConfiguration alloc] init];
  // Cookies and site data survive a restart: no private, no separate store.
  configuration.websiteDataStore = [WKWebsiteDataStore defaultDataStore];
  configuration.preferences.javaScriptCanOpenWindowsAutomatically = NO;
  if (@available(macOS 12.3, *)) configuration.preferences.elementFullscreenEnabled = YES;

  WKUserContentController* controller = [[WKUserContentController alloc] init];
  bool own_worlds = false;
  if (@available(macOS 11.0, *)) own_worlds = true;
  // Without worlds of its own the sender runs in the page's, first, before
  // any script of the page (see bridge_page_world_handler.hpp).
  if (!own_worlds && !spec.bridge_page_sender_script.empty()) {
    add_main_frame_script(controller, spec.bridge_page_sender_script);
  }
  for (const auto& script : spec.main_frame_scripts) add_main_frame_script(controller, script);
  for (const auto& script : page_scripts) add_main_frame_script(controller, script);
  if (@available(macOS 11.0, *)) {
    // The sender and the handler live in the bridge's own world: no page
    // script runs there, and no other frame's document has a sender.
    WKContentWorld* world = [WKContentWorld worldWithName:ns_text(bridge::sender_world)];
    if (!spec.bridge_sender_script.empty()) {
      [controller addUserScript:[[WKUserScript alloc]
                                      initWithSource:ns_text(spec.bridge_sender_script)
                                       injectionTime:WKUserScriptInjectionTimeAtDocumentStart
                                    forMainFrameOnly:YES
                                      inContentWorld:world]];
    }
    VelBridgeMessageHandler* handler = [[VelBridgeMessageHandler alloc] initWithSession:session];
    [controller addScriptMessageHandlerWithReply:handler
                                    contentWorld:world
                                            name:ns_text(bridge::message_handler_name)];
  } else {
    [controller addScriptMessageHandler:[[VelBridgePageWorldHandler alloc] initWithSession:session]
                                   name:ns_text(bridge::message_handler_name)];
  }
  configuration.userContentController = controller;
  [configuration setURLSchemeHandler:[[VelBridgeSchemeHandler alloc] initWithSession:session]
                        forURLScheme:ns_text(transport::scheme)];

  WebViewParts parts;
  parts.view = [[VelWebView alloc]
      initWithFrame:NSMakeRect(0, 0, spec.inner_size.width, spec.inner_size.height)
      configuration:configuration];
  parts.view.allowsBackForwardNavigationGestures = NO;
  parts.view.allowsMagnification = NO;
  // No inspector: developer extras stay off (the default before 13.3).
  if (@available(macOS 13.3, *)) parts.view.inspectable = NO;

  parts.navigation = [[VelNavigationDelegate alloc] initWithHandler:spec.navigation_handler
                                                            session:session];
  parts.ui = [[VelUIDelegate alloc] init];
  parts.view.navigationDelegate = parts.navigation;
  parts.view.UIDelegate = parts.ui;
  return parts;
}

ScriptRunner script_runner(std::shared_ptr<ScriptTarget> target) {
  return [target = std::move(target)](const std::string& text) {
    WKWebView* view = target->view;
    if (view == nil) return;
    NSString* script = [[NSString alloc] initWithBytes:text.data()
                                                length:text.size()
                                              encoding:NSUTF8StringEncoding];
    if (script == nil) return;
    [view evaluateJavaScript:script completionHandler:nil];
  };
}

}  // namespace shell::cocoa
