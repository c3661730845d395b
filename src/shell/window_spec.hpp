// What the application asks of the window shell for one window with a web
// view. The backend translates it into native widgets.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/initiator.hpp"
#include "url/url.hpp"

namespace shell {

// Width and height in logical (device-independent) points.
struct LogicalSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const LogicalSize&, const LogicalSize&) = default;
};

// Asked on the main thread before every navigation the web view starts, in
// every frame, with who started it as the web view reports it; true lets it
// proceed.
using NavigationHandler = std::function<bool(const url::Url&, Initiator)>;

struct WindowSpec {
  std::string label;
  url::Url address;
  std::string title;
  LogicalSize inner_size;
  std::optional<LogicalSize> min_inner_size;
  std::optional<LogicalSize> max_inner_size;
  // Injected at document start into the main frame's documents only.
  std::vector<std::string> main_frame_scripts;
  NavigationHandler navigation_handler;
  // The bridge's message sender, set by the shell itself: injected at
  // document start into the main frame's documents, in the bridge's own
  // script world, where no page script runs.
  std::string bridge_sender_script;
  // Its stand-in for a web view without script worlds of its own (macOS
  // before 11): injected the same way, in the page's world, before the
  // main frame's other scripts.
  std::string bridge_page_sender_script;
};

}  // namespace shell
