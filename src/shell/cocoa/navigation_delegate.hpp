// Navigation decisions: the application's handler is asked before every
// navigation in every frame; downloads and responses the web view cannot
// show are cancelled; a commit in the main frame starts a new document for
// the bridge.
#pragma once

#import <WebKit/WebKit.h>

#include <memory>

#include "shell/session/document_session.hpp"
#include "shell/window_spec.hpp"

@interface VelNavigationDelegate : NSObject <WKNavigationDelegate>
- (instancetype)initWithHandler:(shell::NavigationHandler)handler
                        session:(std::shared_ptr<shell::DocumentSession>)session;
@end
