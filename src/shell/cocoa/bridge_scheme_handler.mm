#include "shell/cocoa/bridge_scheme_handler.hpp"

#include <atomic>
#include <map>
#include <string>
#include <utility>

#include "bridge/bridge_script.hpp"
#include "shell/bridge_transport.hpp"
#include "shell/cocoa/main_thread.hpp"
#include "shell/cocoa/ns_text.hpp"

namespace {

namespace transport = shell::transport;

// A task that WebKit stopped must not be sent anything more: it raises an
// exception. The flag is read and written on the main thread only.
struct TaskState {
  id<WKURLSchemeTask> task;
  bool stopped = false;
};

void answer(const std::shared_ptr<TaskState>& state, int status, const std::string& body) {
  if (state->stopped) return;
  state->stopped = true;
  NSMutableDictionary<NSString*, NSString*>* headers = [NSMutableDictionary dictionary];
  for (const auto& [name, value] : transport::answer_headers()) {
    headers[shell::cocoa::ns_text(name)] = shell::cocoa::ns_text(value);
  }
  id<WKURLSchemeTask> task = state->task;
  NSHTTPURLResponse* response = [[NSHTTPURLResponse alloc] initWithURL:task.request.URL
                                                            statusCode:status
                                                           HTTPVersion:@"HTTP/1.1"
                                                          headerFields:headers];
  [task didReceiveResponse:response];
  [task didReceiveData:[NSData dataWithBytes:body.data() length:body.size()]];
  [task didFinish];
}

// Answers once, from any thread; the answer goes out on the main thread.
// Dropped without an answer (a wrong key), it leaves the request open: the
// page's promise never settles, and WebKit stops the task when the
// document goes.
class TaskResponder final : public shell::Responder {
 public:
  explicit TaskResponder(std::shared_ptr<TaskState> state) : state_(std::move(state)) {}
  ~TaskResponder() override {
    // The last reference to the task goes on the main thread.
    shell::cocoa::post_to_main([state = std::move(state_)] { (void)state; });
  }
  TaskResponder(const TaskResponder&) = delete;
  TaskResponder& operator=(const TaskResponder&) = delete;

  void resolve(nlohmann::json value) override { send(transport::status_ok, std::move(value)); }
  void reject(nlohmann::json error) override { send(transport::status_refused, std::move(error)); }

 private:
  void send(int status, nlohmann::json value) {
    if (answered_.exchange(true)) return;
    shell::cocoa::post_to_main([state = state_, status, body = transport::answer_body(value)] {
      answer(state, status, body);
    });
  }

  std::shared_ptr<TaskState> state_;
  std::atomic<bool> answered_{false};
};

// The body, read up to one byte past the bound so that an oversized call
// is told apart from one that fits.
std::string read_body(NSURLRequest* request, bool* truncated) {
  *truncated = false;
  std::string body;
  NSData* data = request.HTTPBody;
  if (data != nil) {
    if ([data length] > transport::max_call_bytes) {
      *truncated = true;
      return body;
    }
    body.assign(static_cast<const char*>([data bytes]), [data length]);
    return body;
  }
  NSInputStream* stream = request.HTTPBodyStream;
  if (stream == nil) return body;
  [stream open];
  uint8_t buffer[16384];
  for (;;) {
    const NSInteger read = [stream read:buffer maxLength:sizeof buffer];
    if (read <= 0) break;
    body.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(read));
    if (body.size() > transport::max_call_bytes) {
      *truncated = true;
      body.clear();
      break;
    }
  }
  [stream close];
  return body;
}

}  // namespace

@implementation VelBridgeSchemeHandler {
  std::shared_ptr<shell::cocoa::BridgeSession> _session;
  // Tasks still in flight, to mark stopped ones; an entry expires when its
  // answer has gone out or its responder was dropped.
  std::map<const void*, std::weak_ptr<TaskState>> _tasks;
}

- (instancetype)initWithSession:(std::shared_ptr<shell::cocoa::BridgeSession>)session {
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
  const std::string method = shell::cocoa::std_text(request.HTTPMethod);
  // Still percent-encoded: the identifier is decoded once, by the core.
  const std::string path = shell::cocoa::std_text([NSURLComponents componentsWithURL:request.URL
                                                             resolvingAgainstBaseURL:NO]
                                                      .percentEncodedPath);
  // Header names are matched without regard to case.
  const std::string origin = shell::cocoa::std_text([request valueForHTTPHeaderField:@"Origin"]);
  const std::string key = shell::cocoa::std_text(
      [request valueForHTTPHeaderField:shell::cocoa::ns_text(bridge::key_header)]);
  bool truncated = false;
  const std::string body = method == "POST" ? read_body(request, &truncated) : std::string();

  auto read = transport::read_scheme_request({.method = method,
                                              .path = path,
                                              .origin = origin,
                                              .key = key,
                                              .body = body,
                                              .body_truncated = truncated},
                                             _session->window_label);
  if (auto* direct = std::get_if<transport::DirectAnswer>(&read)) {
    answer(state, direct->status, direct->body);
    return;
  }
  if (!_session->sink) {
    answer(state, transport::status_wrong_method,
           transport::answer_body("the bridge takes requests from its web views"));
    return;
  }
  _session->sink(std::move(std::get<bridge::Call>(read)), std::make_shared<TaskResponder>(state),
                 _session->channel_sender());
}

- (void)webView:(WKWebView*)webView stopURLSchemeTask:(id<WKURLSchemeTask>)urlSchemeTask {
  (void)webView;
  auto found = _tasks.find((__bridge const void*)urlSchemeTask);
  if (found == _tasks.end()) return;
  if (auto state = found->second.lock()) state->stopped = true;
  _tasks.erase(found);
}

@end
