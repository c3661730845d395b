// The request transport of the command bridge: POST requests on our own
// "ipc" scheme, answered with the command's JSON result (2xx) or its
// rejection (4xx).
#pragma once

#include <webkit/webkit.h>

namespace shell::gtk {

// Registers the scheme on `context` (once per context): as secure, so that
// https pages may fetch it, and as CORS-enabled, so that WebKit applies the
// CORS rules and sends the calling frame's Origin header.
void register_ipc_scheme(WebKitWebContext* context);

}  // namespace shell::gtk
