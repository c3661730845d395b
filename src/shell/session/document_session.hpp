// What the bridge's transports know about one web view, whatever the
// platform: its labels, where its calls go, and the document its main frame
// has committed (generation, address, whether it is one of the
// application's own pages), so that late answers and channel messages never
// reach a later document and calls held unanswered are let go with theirs.
//
// Main thread only, except the channel sender it hands out, which may be
// called from any thread, and which tells from any thread whether its
// document is still the current one.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/call.hpp"
#include "bridge/request_decoder.hpp"
#include "shell/session/bridge_transport.hpp"
#include "shell/session/call_memory.hpp"
#include "shell/session/call_route.hpp"
#include "shell/session/invocation.hpp"
#include "url/url.hpp"

namespace shell {

// Queues a task on the main thread's event loop, from any thread, in the
// order posted; always queued, even from the main thread itself, so that
// answers and channel messages keep the order in which they were sent.
using PostToMain = std::function<void(std::function<void()> task)>;

// Runs a script in the web view's main frame, on the main thread.
using ScriptRunner = std::function<void(const std::string& script)>;

class DocumentSession : public std::enable_shared_from_this<DocumentSession> {
 public:
  struct Parts {
    std::string window_label;
    std::optional<url::Url> front_end;
    CallRoute route;
    PostToMain post_to_main;
    ScriptRunner run_script;
  };

  static std::shared_ptr<DocumentSession> create(Parts parts);
  DocumentSession(const DocumentSession&) = delete;
  DocumentSession& operator=(const DocumentSession&) = delete;
  ~DocumentSession();

  const std::string& window_label() const { return window_label_; }
  // One web view per window: it carries the window's label.
  const std::string& webview_label() const { return window_label_; }

  // The main frame committed a new document at `address`: the calls of the
  // previous one lose their page.
  void committed(std::string address);
  // The web view is gone: held calls are let go, nothing more is delivered.
  void closed();

  std::uint64_t generation() const { return generation_.load(); }
  // Whether the main frame's committed document is one of the
  // application's own pages.
  bool main_frame_is_local() const;

  // Keeps `release` until the document of `for_generation` goes, and runs
  // it then; runs it at once when that document has gone already.
  void hold_unanswered(std::uint64_t for_generation, std::function<void()> release);

  // The caller of a call that came through the message transport, which
  // tells nothing of the frame that posted it: the origin the bridge's
  // sender captured, when both it and the main frame's committed document
  // are local; otherwise "null", which no grant admits.
  std::string message_caller(std::string_view claimed_origin) const;
  // A decoded message's call, addressed by the caller rule and this web
  // view's labels, whatever the page wrote for them.
  bridge::Call message_call(bridge::Call call, std::string_view claimed_origin) const;

  // Every transport's call comes in through one of these three, and each
  // call is judged once, by the route's gate, before a service sees it.
  // `make_responder` is called once, on the main thread, only for a call
  // that goes on.
  using MakeResponder = std::function<std::shared_ptr<Responder>()>;

  // A message of the bridge's sender (its envelope text): decoded, its
  // caller by the message rule, this web view's labels, then taken. False
  // when the text is no bridge message: the transport refuses it as any
  // other post, and nothing is made for it.
  bool take_message(std::string_view envelope, const MakeResponder& make_responder);

  // A request on the bridge's scheme, from its head (see
  // request_decoder.hpp): the answer the transport gives at once when no
  // service is to see it (a preflight, a wrong method, a refusal; a wrong
  // key, with nothing kept), all judged before its arguments are read.
  // Otherwise nullopt, and the call, admitted by that one judgement, has
  // gone to its service. `session` null: a web view without the bridge,
  // which answers nothing but a preflight.
  static std::optional<transport::DirectAnswer> take_request(DocumentSession* session,
                                                             const bridge::RequestHead& head,
                                                             const MakeResponder& make_responder);

  // A decoded, addressed call: judged and acted on (see take_call), with
  // the current document's channels. A call that names itself is
  // remembered when it comes by request; one resent as a message is
  // refused when its request may have arrived.
  void take(bridge::Call call, std::shared_ptr<Responder> responder);
  bool takes_calls() const { return static_cast<bool>(route_); }

  // Sends channel messages to the current document, from any thread, in
  // order; dropped once that document has gone.
  ChannelSender channel_sender();

 private:
  explicit DocumentSession(Parts parts);
  void release_held();

  std::string window_label_;
  std::optional<url::Url> front_end_;
  CallRoute route_;
  PostToMain post_to_main_;
  ScriptRunner run_script_;
  // Written on the main thread; read from any thread by the channel
  // senders' liveness query.
  std::atomic<bool> open_ = true;
  // Bumped each time the main frame commits a new document.
  std::atomic<std::uint64_t> generation_ = 0;
  std::string committed_address_;
  std::vector<std::function<void()>> held_;
  CallMemory calls_;
};

// The caller rule of the message transport, as DocumentSession applies it.
std::string message_caller(bool main_frame_local, std::string_view claimed_origin,
                           const std::optional<url::Url>& front_end);

}  // namespace shell
