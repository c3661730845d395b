// The native window around the web view: titled, closable, minimisable,
// resizable, zoomable, centred, content size and minimum in points.
#pragma once

#import <AppKit/AppKit.h>

#include "shell/window_spec.hpp"

namespace shell::cocoa {

NSWindow* create_native_window(const WindowSpec& spec, NSView* content);

}  // namespace shell::cocoa
