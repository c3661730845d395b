// The bridge's fallback transport on macOS 10.13 to 10.15, whose web view
// has neither script worlds of its own nor message handlers with reply: a
// plain script message handler in the page's world, fed by the bridge's
// page-world sender (bridge_page_sender.js), answering through a script it
// runs in the main frame (the framing is bridge/page_world_message.hpp).
//
// Every script and frame of the page can post to it. Only the top frame's
// messages are read, since only that frame has the sender and an answer can
// reach no other; the caller is judged by DocumentSession's rule for
// messages, and the key, which only the bridge's scripts hold, does the
// work that the bridge's own world does from macOS 11: a message without
// it runs nothing and gets no answer.
#pragma once

#import <WebKit/WebKit.h>

#include <memory>

#include "shell/session/document_session.hpp"

@interface VelBridgePageWorldHandler : NSObject <WKScriptMessageHandler>
- (instancetype)initWithSession:(std::shared_ptr<shell::DocumentSession>)session;
@end
