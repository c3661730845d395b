// The bridge's request transport: a WKURLSchemeHandler for the "ipc"
// scheme. Each request is judged by its Origin header, which WebKit sets to
// the calling frame's origin and page script cannot set.
#pragma once

#import <WebKit/WebKit.h>

#include <memory>

#include "shell/session/document_session.hpp"

@interface VelBridgeSchemeHandler : NSObject <WKURLSchemeHandler>
- (instancetype)initWithSession:(std::shared_ptr<shell::DocumentSession>)session;
@end
