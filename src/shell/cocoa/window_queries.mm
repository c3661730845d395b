#include "shell/cocoa/window_queries.hpp"

#include <cmath>
#include <string>

#include "shell/builtin/shell_queries.hpp"
#include "shell/cocoa/main_thread.hpp"
#include "shell/cocoa/ns_text.hpp"

namespace shell::cocoa {

namespace {

int points(CGFloat value) { return static_cast<int>(std::lround(value)); }

bool has_style(NSWindow* window, NSWindowStyleMask style) {
  return ([window styleMask] & style) != 0;
}

// AppKit counts y upwards from the bottom of the primary screen; the
// answers count downwards from its top, as the page's screen coordinates
// do.
builtin::Position top_left(NSRect frame) {
  NSScreen* primary = [[NSScreen screens] firstObject];
  const CGFloat top = primary != nil ? NSMaxY([primary frame]) : NSMaxY(frame);
  return {points(NSMinX(frame)), points(top - NSMaxY(frame))};
}

std::string theme_of(NSWindow* window) {
  if (@available(macOS 10.14, *)) {
    NSAppearanceName match = [[window effectiveAppearance]
        bestMatchFromAppearancesWithNames:@[ NSAppearanceNameAqua, NSAppearanceNameDarkAqua ]];
    return [match isEqualToString:NSAppearanceNameDarkAqua] ? "dark" : "light";
  }
  return "light";  // no dark appearance before 10.14
}

builtin::WindowFacts window_facts(const CocoaWindowParts& parts) {
  NSWindow* window = parts.window;
  builtin::WindowFacts facts;
  facts.title = std_text([window title]);
  const NSRect outer = [window frame];
  const NSRect inner = [window contentRectForFrameRect:outer];
  facts.inner_size = {points(NSWidth(inner)), points(NSHeight(inner))};
  facts.outer_size = {points(NSWidth(outer)), points(NSHeight(outer))};
  facts.inner_position = top_left(inner);
  facts.outer_position = top_left(outer);
  facts.fullscreen = has_style(window, NSWindowStyleMaskFullScreen);
  facts.maximized = [window isZoomed];
  facts.minimized = [window isMiniaturized];
  facts.focused = [window isKeyWindow];
  facts.visible = [window isVisible];
  facts.decorated = has_style(window, NSWindowStyleMaskTitled);
  facts.resizable = has_style(window, NSWindowStyleMaskResizable);
  facts.closable = has_style(window, NSWindowStyleMaskClosable);
  // An AppKit window has no disabled state of its own.
  facts.enabled = true;
  facts.always_on_top = [window level] > NSNormalWindowLevel;
  facts.scale_factor = static_cast<double>([window backingScaleFactor]);
  facts.theme = theme_of(window);
  return facts;
}

builtin::WebviewPlacement webview_placement(const CocoaWindowParts& parts) {
  builtin::WebviewPlacement placement;
  WKWebView* view = parts.view;
  NSView* content = [parts.window contentView];
  if (view == nil || content == nil) return placement;
  // In the content view's coordinates, from its top-left corner.
  const NSRect frame = [view convertRect:[view bounds] toView:content];
  const CGFloat y =
      [content isFlipped] ? NSMinY(frame) : NSHeight([content bounds]) - NSMaxY(frame);
  placement.position = {points(NSMinX(frame)), points(y)};
  placement.size = {points(NSWidth(frame)), points(NSHeight(frame))};
  return placement;
}

}  // namespace

CocoaShellQueries::Reader cocoa_window_reader() {
  return {.post = &post_to_main, .window = &window_facts, .webview = &webview_placement};
}

}  // namespace shell::cocoa
