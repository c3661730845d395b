#include "shell/cocoa/bridge_scheme_handler.hpp"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "bridge/bridge_script.hpp"
#include "bridge/request_decoder.hpp"
#include "shell/cocoa/main_thread.hpp"
#include "shell/cocoa/ns_text.hpp"
#include "shell/session/answer_once.hpp"
#include "shell/session/bridge_transport.hpp"
#include "shell/session/document_session.hpp"

namespace {

namespace transport = shell::transport;

// A task that WebKit stopped must not be sent anything more: it raises an
// exception. The flag is read and written on the main thread only.
struct TaskState {
  id<WKURLSchemeTask> task;
  bool stopped = false;
};

void fail_without_address(id<WKURLSchemeTask> task) {
  [task didFailWithError:[NSError errorWithDomain:NSURLErrorDomain
                                             code:NSURLErrorBadURL
                                         userInfo:nil]];
}

void answer(const std::shared_ptr<TaskState>& state, const transport::DirectAnswer& reply) {
  if (state->stopped) return;
  state->stopped = true;
  NSMutableDictionary<NSString*, NSString*>* headers = [NSMutableDictionary dictionary];
  for (const auto& [name, value] : transport::answer_headers()) {
    headers[shell::cocoa::ns_text(name)] = shell::cocoa::ns_text(value);
  }
  id<WKURLSchemeTask> task = state->task;
  NSURL* address = task.request.URL;
  // A response needs the request's address; without one, the request fails.
  if (address == nil) {
    fail_without_address(task);
    return;
  }
  NSHTTPURLResponse* response = [[NSHTTPURLResponse alloc] initWithURL:address
                                                            statusCode:reply.status
                                                           HTTPVersion:@"HTTP/1.1"
                                                          headerFields:headers];
  [task didReceiveResponse:response];
  [task didReceiveData:[NSData dataWithBytes:reply.body.data() length:reply.body.size()]];
  [task didFinish];
}

// The scheme's half of one call's answer. Dropped without an answer, the
// call is finished at once with the status that the page script never
// settles: nothing of it is held until the document goes.
class TaskAnswer final : public shell::CallAnswer {
 public:
  explicit TaskAnswer(std::shared_ptr<TaskState> state) : state_(std::move(state)) {}

  std::string encode(bool /*ok*/, const nlohmann::json& value) const override {
    return transport::answer_body(value);
  }
  void send(bool ok, std::string text) override {
    answer(state_, {ok ? transport::status_ok : transport::status_refused, std::move(text)});
  }
  void unanswered() override {
    answer(state_, *transport::answer_without_call(bridge::request::Unanswered{}));
  }

 private:
  std::shared_ptr<TaskState> state_;
};

// Texts of the head that a page can make as long as it likes are cut, before
// they are converted, to one unit past what any of ours can be: a cut text
// never matches what it would have to (the key, a local origin, a call's
// name), and is never converted whole. Every UTF-16 unit is at least one
// byte of UTF-8.
constexpr NSUInteger key_units = 64;       // a bridge key has 20 characters
constexpr NSUInteger origin_units = 2048;  // scheme, a host name, a port
constexpr NSUInteger call_id_units = 256;  // "<16 hex digits>:<number>"
// An address longer than this (the scheme, the host and a path at its bound,
// with room to spare) is not taken apart at all: its call is refused as an
// over-long identifier.
constexpr NSUInteger address_units = bridge::max_path_bytes + 64;

std::string cut_text(NSString* text, NSUInteger units) {
  if (text.length > units) text = [text substringToIndex:units + 1];
  return shell::cocoa::std_text(text);
}

// A header the request does not carry is nullopt; names are matched
// without regard to case.
std::optional<std::string> header(NSURLRequest* request, NSString* name, NSUInteger units) {
  NSString* value = [request valueForHTTPHeaderField:name];
  if (value == nil) return std::nullopt;
  return cut_text(value, units);
}

std::optional<std::string_view> view_of(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return std::string_view(*text);
}

}  // namespace

@implementation VelBridgeSchemeHandler {
  std::shared_ptr<shell::DocumentSession> _session;
  // Tasks still in flight, to mark stopped ones; an entry expires when its
  // answer has gone out or its responder was dropped.
  std::map<const void*, std::weak_ptr<TaskState>> _tasks;
}

- (instancetype)initWithSession:(std::shared_ptr<shell::DocumentSession>)session {
  if ((self = [super init])) {
    _session = std::move(session);
  }
  return self;
}

- (void)webView:(WKWebView*)webView startURLSchemeTask:(id<WKURLSchemeTask>)urlSchemeTask {
  (void)webView;
  auto state = std::make_shared<TaskState>();
  state->task = urlSchemeTask;
  std::erase_if(_tasks, [](const auto& entry) { return entry.second.expired(); });
  _tasks[(__bridge const void*)urlSchemeTask] = state;

  NSURLRequest* request = urlSchemeTask.request;
  NSURL* address = request.URL;
  if (address == nil) {
    state->stopped = true;
    fail_without_address(urlSchemeTask);
    return;
  }
  const std::string method = cut_text(request.HTTPMethod, 16);
  // Still percent-encoded: the identifier is decoded once, by the core, and
  // only when it can be within its bound.
  std::optional<std::string> path;
  if (address.absoluteString.length <= address_units) {
    path = cut_text(
        [NSURLComponents componentsWithURL:address resolvingAgainstBaseURL:NO].percentEncodedPath,
        bridge::max_path_bytes);
  }
  const auto origin = header(request, @"Origin", origin_units);
  const auto key = header(request, shell::cocoa::ns_text(bridge::key_header), key_units);
  const auto call_id = header(request, shell::cocoa::ns_text(bridge::call_header), call_id_units);
  // The arguments are converted only for a caller the gate admitted, and
  // only when they can be within their bound.
  NSString* arguments =
      [request valueForHTTPHeaderField:shell::cocoa::ns_text(bridge::arguments_header)];
  // The request's body is never read (see request_decoder.hpp).
  bridge::RequestHead head{.method = method,
                           .path = view_of(path),
                           .origin = view_of(origin),
                           .key = view_of(key),
                           .call_id = view_of(call_id),
                           .arguments_size = std::nullopt,
                           .read_arguments = nullptr};
  if (arguments != nil) {
    head.arguments_size = arguments.length;
    head.read_arguments = [arguments] { return shell::cocoa::std_text(arguments); };
  }
  auto direct = shell::DocumentSession::take_request(_session.get(), head, [&] {
    return std::make_shared<shell::AnswerOnceResponder>(&shell::cocoa::post_to_main,
                                                        std::make_shared<TaskAnswer>(state));
  });
  if (direct) answer(state, *direct);
}

- (void)webView:(WKWebView*)webView stopURLSchemeTask:(id<WKURLSchemeTask>)urlSchemeTask {
  (void)webView;
  auto found = _tasks.find((__bridge const void*)urlSchemeTask);
  if (found == _tasks.end()) return;
  if (auto state = found->second.lock()) state->stopped = true;
  _tasks.erase(found);
}

@end
