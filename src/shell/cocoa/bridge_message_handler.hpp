// The bridge's fallback transport, for a page whose scheme requests
// failed: a script message handler with reply (macOS 11 and later). The
// message tells nothing about the frame that posted it, so the caller is
// judged local only when both the main frame's committed document and the
// origin the bridge script captured are local; the key check does the rest
// (the key never reaches a sub-frame).
#pragma once

#import <WebKit/WebKit.h>

#include <memory>

#include "shell/cocoa/bridge_session.hpp"

API_AVAILABLE(macos(11.0))
@interface VelBridgeMessageHandler : NSObject <WKScriptMessageHandlerWithReply>
- (instancetype)initWithSession:(std::shared_ptr<shell::cocoa::BridgeSession>)session;
@end
