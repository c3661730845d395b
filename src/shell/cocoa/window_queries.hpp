// The built-in services' read-only window questions for the macOS backend:
// the answers come from the shared registry (shell/builtin/registry_queries),
// what one window and its web view look like from AppKit.
#pragma once

#import <AppKit/AppKit.h>
#import <WebKit/WebKit.h>

#include "shell/builtin/registry_queries.hpp"
#include "shell/window_registry.hpp"

@class VelWindowDelegate;

namespace shell::cocoa {

// What the macOS backend keeps of one window while it is open; the
// delegate holds what the web view references only weakly.
struct CocoaWindowParts {
  NSWindow* window = nil;
  WKWebView* view = nil;
  VelWindowDelegate* delegate = nil;
};

using CocoaWindows = WindowRegistry<CocoaWindowParts>;
using CocoaShellQueries = builtin::RegistryQueries<CocoaWindowParts>;

// Reads an AppKit window and its web view for the shared answers; tasks run
// on the main thread.
CocoaShellQueries::Reader cocoa_window_reader();

}  // namespace shell::cocoa
