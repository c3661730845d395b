#include "shell/cocoa/native_window.hpp"

#include "shell/cocoa/ns_text.hpp"

namespace shell::cocoa {

NSWindow* create_native_window(const WindowSpec& spec, NSView* content) {
  const NSWindowStyleMask style = NSWindowStyleMaskTitled | NSWindowStyleMaskClosable |
                                  NSWindowStyleMaskMiniaturizable | NSWindowStyleMaskResizable |
                                  NSWindowStyleMaskFullSizeContentView;
  NSWindow* window = [[NSWindow alloc]
      initWithContentRect:NSMakeRect(0, 0, spec.inner_size.width, spec.inner_size.height)
                styleMask:style
                  backing:NSBackingStoreBuffered
                    defer:NO];
  // ARC owns the window; AppKit must not release it a second time on close.
  [window setReleasedWhenClosed:NO];
  [window setTitle:ns_text(spec.title)];
  // The full-size content view flag with a visible, opaque title bar: the
  // page is laid out below it, as a standard window's content is.
  window.titleVisibility = NSWindowTitleVisible;
  window.titlebarAppearsTransparent = NO;
  [window setContentView:content];
  if (spec.min_inner_size) {
    [window setContentMinSize:NSMakeSize(spec.min_inner_size->width, spec.min_inner_size->height)];
  }
  if (spec.max_inner_size) {
    [window setContentMaxSize:NSMakeSize(spec.max_inner_size->width, spec.max_inner_size->height)];
  }
  // Tabbing is left to the system setting; no collection behaviour, level
  // or background of our own.
  [window center];
  return window;
}

}  // namespace shell::cocoa
