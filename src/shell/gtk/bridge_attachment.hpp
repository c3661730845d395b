// Gives a web view the command bridge: its message transport, and the tracking of
// its main frame's documents in the web view's DocumentSession, which lives
// as long as the web view.
#pragma once

#include <webkit/webkit.h>

#include <memory>
#include <optional>
#include <string>

#include "shell/session/call_sink.hpp"
#include "shell/session/document_session.hpp"
#include "url/url.hpp"

namespace shell::gtk {

// The session of a web view, or nullptr for a web view without the bridge.
std::shared_ptr<DocumentSession> session_of(WebKitWebView* view);

// Call before the first load.
void attach_bridge(WebKitWebView* view, std::string window_label, CallSink sink, CallJudge judge,
                   std::optional<url::Url> front_end);

}  // namespace shell::gtk
