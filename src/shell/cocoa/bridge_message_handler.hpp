// The bridge's fallback transport, for a page whose scheme requests
// failed: a script message handler with reply (macOS 11 and later),
// registered in the bridge's own content world, where only the bridge's
// sender script runs. The message tells nothing about the frame that
// posted it, so the caller is the web view's DocumentSession's to judge;
// the key check does the rest (the key never reaches a sub-frame).
#pragma once

#import <WebKit/WebKit.h>

#include <memory>

#include "shell/session/document_session.hpp"

API_AVAILABLE(macos(11.0))
@interface VelBridgeMessageHandler : NSObject <WKScriptMessageHandlerWithReply>
- (instancetype)initWithSession:(std::shared_ptr<shell::DocumentSession>)session;
@end
