// What the bridge transports know about one web view: its labels, its
// main frame's committed address, the document generation (so that late
// answers never reach a later document), and the calls kept unanswered.
// Lives as long as the web view; touched only on the main thread.
#pragma once

#include <webkit/webkit.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/call_sink.hpp"
#include "url/url.hpp"

namespace shell::gtk {

struct BridgeLink : std::enable_shared_from_this<BridgeLink> {
  WebKitWebView* view = nullptr;  // null once the web view is gone
  std::string window_label;
  std::string webview_label;
  CallSink sink;
  // The gate, asked before a request's body is read.
  CallJudge judge;
  std::optional<url::Url> front_end;
  // Bumped each time the main frame commits a new document.
  std::uint64_t generation = 0;
  std::string committed_uri;
  // Requests and replies held without an answer (a wrong bridge key):
  // released when the document goes away or the web view is destroyed.
  std::vector<std::function<void()>> release_pending;

  // The link of a web view, or nullptr for a web view without the bridge.
  static std::shared_ptr<BridgeLink> of(WebKitWebView* view);

  // Keeps `release` until the document goes; runs it then.
  void hold_unanswered(std::uint64_t for_generation, std::function<void()> release);
  // Sends channel messages to the main frame's current document, from any
  // thread, in order; dropped once that document has gone.
  ChannelSender channel_sender();
  // Whether the main frame's committed document is one of the
  // application's own pages.
  bool main_frame_is_local() const;
};

// The links of every web view alive, in creation order (main thread only).
std::vector<std::shared_ptr<BridgeLink>> all_bridge_links();

// Gives `view` the bridge: both transports, the link above, and the
// document tracking. Call before the first load.
void attach_bridge(WebKitWebView* view, std::string window_label, CallSink sink,
                   std::optional<url::Url> front_end);

}  // namespace shell::gtk
