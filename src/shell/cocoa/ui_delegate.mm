#include "shell/cocoa/ui_delegate.hpp"

#include "shell/webview/open_panel_settings.hpp"

@implementation VelUIDelegate

// window.open returns null and the page stays where it is.
- (WKWebView*)webView:(WKWebView*)webView
    createWebViewWithConfiguration:(WKWebViewConfiguration*)configuration
               forNavigationAction:(WKNavigationAction*)navigationAction
                    windowFeatures:(WKWindowFeatures*)windowFeatures {
  (void)webView;
  (void)configuration;
  (void)navigationAction;
  (void)windowFeatures;
  return nil;
}

- (void)webView:(WKWebView*)webView
    runJavaScriptAlertPanelWithMessage:(NSString*)message
                      initiatedByFrame:(WKFrameInfo*)frame
                     completionHandler:(void (^)(void))completionHandler {
  (void)webView;
  (void)message;
  (void)frame;
  completionHandler();
}

- (void)webView:(WKWebView*)webView
    runJavaScriptConfirmPanelWithMessage:(NSString*)message
                        initiatedByFrame:(WKFrameInfo*)frame
                       completionHandler:(void (^)(BOOL result))completionHandler {
  (void)webView;
  (void)message;
  (void)frame;
  completionHandler(NO);
}

- (void)webView:(WKWebView*)webView
    runJavaScriptTextInputPanelWithPrompt:(NSString*)prompt
                              defaultText:(NSString*)defaultText
                         initiatedByFrame:(WKFrameInfo*)frame
                        completionHandler:(void (^)(NSString* _Nullable result))completionHandler {
  (void)webView;
  (void)prompt;
  (void)defaultText;
  (void)frame;
  completionHandler(nil);
}

// Modal for the application; files always selectable, several files and
// folders exactly when the input asks, and no filter by type. On cancel the
// input keeps what it had.
- (void)webView:(WKWebView*)webView
    runOpenPanelWithParameters:(WKOpenPanelParameters*)parameters
              initiatedByFrame:(WKFrameInfo*)frame
             completionHandler:(void (^)(NSArray<NSURL*>* _Nullable URLs))completionHandler {
  (void)webView;
  (void)frame;
  shell::FileInputRequest request;
  request.multiple = parameters.allowsMultipleSelection;
  if (@available(macOS 10.13.4, *)) request.directories = parameters.allowsDirectories;
  const shell::OpenPanelSettings settings = shell::open_panel_settings(request);

  NSOpenPanel* panel = [NSOpenPanel openPanel];
  [panel setCanChooseFiles:settings.choose_files];
  [panel setCanChooseDirectories:settings.choose_directories];
  [panel setAllowsMultipleSelection:settings.allow_multiple];
  if (!settings.filter_by_type) [panel setAllowedFileTypes:nil];
  if ([panel runModal] == NSModalResponseOK) {
    completionHandler([panel URLs]);
  } else {
    completionHandler(nil);
  }
}

// The system's own question decides; the page gets a device only if the
// user allows it.
- (void)webView:(WKWebView*)webView
    requestMediaCapturePermissionForOrigin:(WKSecurityOrigin*)origin
                          initiatedByFrame:(WKFrameInfo*)frame
                                      type:(WKMediaCaptureType)type
                           decisionHandler:(void (^)(WKPermissionDecision decision))decisionHandler
    API_AVAILABLE(macos(12.0)) {
  (void)webView;
  (void)origin;
  (void)frame;
  (void)type;
  decisionHandler(WKPermissionDecisionPrompt);
}

@end
