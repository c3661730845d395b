// The window's web view: the persistent default website data store, the
// page scripts at document start in the main frame only, no developer
// tools, no zoom or swipe gestures, and both bridge transports.
#pragma once

#import <WebKit/WebKit.h>

#include <memory>
#include <string_view>
#include <vector>

#include "shell/session/document_session.hpp"
#include "shell/window_spec.hpp"

// Files dragged onto the window are the shell's, not the page's: the web
// view takes them itself and hands the page no drop event.
@interface VelWebView : WKWebView <NSDraggingDestination>
@end

namespace shell::cocoa {

// The web view and the delegates it holds only weakly; the caller keeps
// the delegates alive as long as the web view.
struct WebViewParts {
  VelWebView* view = nil;
  id<WKNavigationDelegate> navigation = nil;
  id<WKUIDelegate> ui = nil;
};

WebViewParts create_web_view(const WindowSpec& spec,
                             const std::vector<std::string_view>& page_scripts,
                             const std::shared_ptr<DocumentSession>& session);

// Where a session's channel messages go: the web view, once made, and
// nowhere after it has gone.
struct ScriptTarget {
  __weak WKWebView* view = nil;
};
ScriptRunner script_runner(std::shared_ptr<ScriptTarget> target);

}  // namespace shell::cocoa
