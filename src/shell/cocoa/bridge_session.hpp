// What the bridge transports know about one web view: its label, the
// document generation (late answers never reach a later document), whether
// the main frame's committed document is local, and the calls held
// unanswered until their document goes. Main thread only.
#pragma once

#import <WebKit/WebKit.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/call_sink.hpp"
#include "url/url.hpp"

namespace shell::cocoa {

struct BridgeSession : std::enable_shared_from_this<BridgeSession> {
  __weak WKWebView* view = nil;
  std::string window_label;
  CallSink sink;
  std::optional<url::Url> front_end;
  std::uint64_t generation = 0;
  std::string committed_address;
  std::vector<std::function<void()>> release_pending;

  // The main frame committed a new document: earlier calls lose their page.
  void committed(std::string address);
  // Keeps `release` until the document of `for_generation` goes.
  void hold_unanswered(std::uint64_t for_generation, std::function<void()> release);
  void release_all();
  bool main_frame_is_local() const;
  // Sends channel messages to the current document, from any thread, in
  // order; dropped once the document has gone.
  ChannelSender channel_sender();
};

}  // namespace shell::cocoa
