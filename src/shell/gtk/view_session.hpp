// The DocumentSession a web view carries for the command bridge: kept on the
// web view, so that it lives as long as the web view does, and read by each
// part of the bridge that a signal of the web view reaches.
#pragma once

#include <webkit/webkit.h>

#include <memory>

#include "shell/session/document_session.hpp"

namespace shell::gtk {

// Gives the web view its session; the session hears closed() when the web
// view goes.
void keep_session(WebKitWebView* view, std::shared_ptr<DocumentSession> session);

// The session of a web view, or nullptr for a web view without the bridge.
std::shared_ptr<DocumentSession> session_of(WebKitWebView* view);

}  // namespace shell::gtk
