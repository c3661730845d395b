// The bridge's per-document rules that every backend shares: answering a
// call once from any thread, letting its platform objects go on the main
// thread, holding a dropped call until its document goes, refusing what
// was meant for an earlier document, and the message transport's caller.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <mutex>
#include <thread>
#include <vector>

#include "bridge/bridge_script.hpp"
#include "shell/app.hpp"
#include "shell/fake_backend.hpp"
#include "shell/fake_main_loop.hpp"
#include "shell/session/answer_once.hpp"
#include "shell/session/bridge_transport.hpp"
#include "shell/session/document_session.hpp"
#include "shell/window_registry.hpp"

namespace {

using Json = nlohmann::json;
using testing_support::FakeMainLoop;
namespace transport = shell::transport;

// An origin as a page claims it, without the trailing slash that the front end's address below
// has.
constexpr char hosted[] = "https://app.veltrano.ai";

const url::Url& front_end() {
  // The result is dereferenced unchecked, so the literal must stay an address that parses.
  static const url::Url address = *url::Url::parse("https://app.veltrano.ai/");
  return address;
}

// What happened to one call's platform half, and on which thread.
struct AnswerRecord {
  // Guards the fields below, since the answer's methods may be called from a worker as well as
  // from the main thread.
  std::mutex mutex;
  int encodes = 0;
  std::vector<std::pair<bool, std::string>> sent;
  int unanswered = 0;
  bool released = false;
  // It is only ever combined with &=, so one call off the main thread leaves it false for good.
  bool everything_on_main = true;  // send, unanswered and release
};

// Stands in for the platform's half of a call and notes each thing done to it. The notes are in a
// shared record, so a test can still read them after the answer itself is destroyed. The loop is
// held by reference and must outlive the answer, whose destructor asks it which thread this is.
class RecordingAnswer final : public shell::CallAnswer {
 public:
  RecordingAnswer(std::shared_ptr<AnswerRecord> record, const FakeMainLoop& loop)
      : record_(std::move(record)), loop_(loop) {}
  // Destruction is what counts as letting the platform's objects go, so the thread is checked here
  // as well.
  ~RecordingAnswer() override {
    std::lock_guard lock(record_->mutex);
    record_->released = true;
    record_->everything_on_main &= loop_.on_main_thread();
  }
  // The thread is not checked here: encoding may happen wherever the call is answered. The ok flag
  // is ignored, so a rejection with no is recorded as the JSON text "no", quotes included.
  std::string encode(bool, const Json& value) const override {
    std::lock_guard lock(record_->mutex);
    ++record_->encodes;
    return value.dump();
  }
  void send(bool ok, std::string text) override {
    std::lock_guard lock(record_->mutex);
    record_->sent.emplace_back(ok, std::move(text));
    record_->everything_on_main &= loop_.on_main_thread();
  }
  void unanswered() override {
    std::lock_guard lock(record_->mutex);
    ++record_->unanswered;
    record_->everything_on_main &= loop_.on_main_thread();
  }

 private:
  std::shared_ptr<AnswerRecord> record_;
  const FakeMainLoop& loop_;
};

// Makes a session for the window "main" whose posted work waits until the test runs the loop. The
// route is empty, so calls made through this session have nowhere to go.
std::shared_ptr<shell::DocumentSession> session_on(FakeMainLoop& loop,
                                                   std::vector<std::string>* scripts = nullptr) {
  return shell::DocumentSession::create({
      .window_label = "main",
      .front_end = front_end(),
      .route = {},
      .post_to_main = loop.poster(),
      .run_script =
          [scripts](const std::string& script) {
            // Without a vector the scripts are dropped. With one, it is held by plain pointer and
            // must be there for as long as scripts may run.
            if (scripts != nullptr) scripts->push_back(script);
          },
  });
}

TEST(AnswerOnce, TwoThreadsRacingToAnswerSendOneAnswerOnTheMainThread) {
  FakeMainLoop loop;
  // One round may be won by the same thread each time, so the race is repeated to give both orders
  // a chance.
  for (int round = 0; round < 200; ++round) {
    auto record = std::make_shared<AnswerRecord>();
    auto responder = std::make_shared<shell::AnswerOnceResponder>(
        loop.poster(), std::make_shared<RecordingAnswer>(record, loop));
    // Neither thread goes on until both have arrived, which brings the two answers as close
    // together as possible.
    std::latch start(2);
    std::thread resolving([&] {
      start.arrive_and_wait();
      responder->resolve(1);
    });
    std::thread rejecting([&] {
      start.arrive_and_wait();
      responder->reject("no");
    });
    resolving.join();
    rejecting.join();
    // Nothing of the platform's is touched off the main thread.
    EXPECT_TRUE(record->sent.empty());
    // Dropping the last reference on this thread must not destroy the platform half directly; its
    // release is posted and waits for the loop to run.
    responder.reset();
    EXPECT_FALSE(record->released);
    loop.run();
    ASSERT_EQ(record->sent.size(), 1u) << round;
    // The loser of the race stops before encoding, so its value is never turned into text.
    EXPECT_EQ(record->encodes, 1);
    // Either thread may win, but flag and text must come from the same one: true with 1, or false
    // with the quoted no.
    EXPECT_TRUE(record->sent[0] == std::make_pair(true, std::string("1")) ||
                record->sent[0] == std::make_pair(false, std::string("\"no\"")));
    EXPECT_EQ(record->unanswered, 0);
    EXPECT_TRUE(record->released);
    EXPECT_TRUE(record->everything_on_main);
  }
}

TEST(AnswerOnce, LaterAnswersAreIgnoredAndTheAnswerPrecedesTheRelease) {
  FakeMainLoop loop;
  auto record = std::make_shared<AnswerRecord>();
  std::thread worker(
      [&, responder = std::make_shared<shell::AnswerOnceResponder>(
              loop.poster(), std::make_shared<RecordingAnswer>(record, loop))]() mutable {
        // The first answer wins whether it rejects or resolves. The other two post nothing, or
        // more than two tasks would be pending below.
        responder->reject("first");
        responder->resolve("second");
        responder->reject("third");
        responder.reset();  // the last reference goes on the worker
      });
  worker.join();
  EXPECT_EQ(loop.pending(), 2u);  // the answer, then the release
  loop.run();
  ASSERT_EQ(record->sent.size(), 1u);
  EXPECT_EQ(record->sent[0], std::make_pair(false, std::string("\"first\"")));
  EXPECT_TRUE(record->released);
  EXPECT_TRUE(record->everything_on_main);
}

TEST(AnswerOnce, ADroppedCallIsFinishedOrHeldUntilItsDocumentGoes) {
  // Says who, if anyone, takes over a call that is dropped without an answer, and what has become
  // of its document by the time the main thread gets to it.
  enum class Held { no, by_current_document, by_a_gone_document, by_a_closed_view };
  struct Row {
    Held held;
    int unanswered;         // finished by the platform half
    bool released_on_drop;  // let go as soon as the main thread runs
  } rows[] = {
      {Held::no, 1, true},
      {Held::by_current_document, 0, false},
      {Held::by_a_gone_document, 0, true},
      {Held::by_a_closed_view, 0, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.held));
    FakeMainLoop loop;
    auto session = session_on(loop);
    session->committed("https://app.veltrano.ai/chat");
    auto record = std::make_shared<AnswerRecord>();
    // The third argument decides the outcome of a drop. With no session the platform half is told
    // unanswered() and then released; with one, the call is handed over to be held, and
    // unanswered() is not called. The document at /chat is already committed, so the call belongs
    // to it.
    auto responder = std::make_shared<shell::AnswerOnceResponder>(
        loop.poster(), std::make_shared<RecordingAnswer>(record, loop),
        row.held == Held::no ? nullptr : session);
    // Dropped on a worker, as a service drops a call it will not answer.
    std::thread([responder = std::move(responder)]() mutable { responder.reset(); }).join();
    // Both changes come after the drop but before the loop runs, so the posted release finds its
    // document already gone. It then lets go at once instead of holding.
    if (row.held == Held::by_a_gone_document) session->committed("https://app.veltrano.ai/");
    if (row.held == Held::by_a_closed_view) session->closed();
    EXPECT_FALSE(record->released);
    loop.run();
    EXPECT_EQ(record->unanswered, row.unanswered);
    EXPECT_EQ(record->released, row.released_on_drop);
    // Whatever held it, it goes with the next document.
    session->committed("https://app.veltrano.ai/next");
    EXPECT_TRUE(record->released);
    EXPECT_TRUE(record->sent.empty());
    EXPECT_TRUE(record->everything_on_main);
  }
}

TEST(DocumentSession, HeldCallsGoWithTheirDocumentAndStaleOnesAtOnce) {
  FakeMainLoop loop;
  auto session = session_on(loop);
  std::vector<std::string> released;
  auto hold = [&](std::uint64_t generation, std::string name) {
    // The name is captured by value, since the callback may run long after hold has returned.
    session->hold_unanswered(generation, [&released, name] { released.push_back(name); });
  };
  session->committed("https://app.veltrano.ai/");
  // Each commit starts a new generation, and a held call carries the number of the document it was
  // made for.
  const std::uint64_t first = session->generation();
  hold(first, "a");
  // Not the current generation, so the callback runs before hold returns. "a" was held earlier but
  // is still waiting, which is why "stale" stands alone in the list.
  hold(first - 1, "stale");
  EXPECT_EQ(released, std::vector<std::string>{"stale"});
  hold(first, "b");
  session->committed("https://app.veltrano.ai/other");
  // The commit itself releases what was held, in the order it came, with no turn of the loop.
  EXPECT_EQ(released, (std::vector<std::string>{"stale", "a", "b"}));
  hold(first, "late");
  EXPECT_EQ(released.back(), "late");
  hold(session->generation(), "c");
  session->closed();
  EXPECT_EQ(released.back(), "c");
  // After closed() even the session's own current generation is not held: no later commit would
  // come to release it.
  hold(session->generation(), "after close");
  EXPECT_EQ(released.back(), "after close");
}

TEST(DocumentSession, ChannelMessagesReachOnlyTheDocumentTheyWereSentFor) {
  FakeMainLoop loop;
  std::vector<std::string> scripts;
  auto session = session_on(loop, &scripts);
  session->committed("https://app.veltrano.ai/");
  // The sender is tied to the document that is current now and does not move on to the next one.
  auto first_document = session->channel_sender();
  EXPECT_TRUE(first_document.document_alive());
  // Sending from a worker only posts the message; the script runs once the main loop does.
  std::thread([&] { first_document(7, Json{{"n", 1}}); }).join();
  EXPECT_TRUE(scripts.empty());
  loop.run();
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_EQ(scripts[0], bridge::channel_delivery_script(7, R"({"n":1})"));

  // Sent before the next document commits, delivered after: dropped.
  first_document(7, Json{{"n", 2}});
  // Message 2 is already in the loop's queue at this point, so the document has to be checked at
  // delivery and not just when the message is sent.
  session->committed("https://app.veltrano.ai/next");
  // What the first document registered ends with it, as any thread sees.
  bool alive_elsewhere = true;
  std::thread([&] { alive_elsewhere = first_document.document_alive(); }).join();
  EXPECT_FALSE(alive_elsewhere);
  first_document(7, Json{{"n", 3}});
  loop.run();
  // Still one script: message 2 was overtaken by the commit, and message 3 was sent through a
  // sender whose document had ended.
  EXPECT_EQ(scripts.size(), 1u);

  auto second_document = session->channel_sender();
  second_document(1, "x");
  second_document(1, "y");
  loop.run();
  // One script from the first document and two from the second, which keep the order they were
  // sent in.
  ASSERT_EQ(scripts.size(), 3u);
  EXPECT_EQ(scripts[2], bridge::channel_delivery_script(1, R"("y")"));

  second_document(1, "gone");
  EXPECT_TRUE(second_document.document_alive());
  // Closing acts on a queued message as a commit does: "gone" was sent while the document lived,
  // yet it is dropped.
  session->closed();
  EXPECT_FALSE(second_document.document_alive());
  second_document(1, "gone too");
  loop.run();
  EXPECT_EQ(scripts.size(), 3u);

  // No reference to this session is kept and no document was committed in it, so its sender has
  // nothing to deliver to and must drop the message quietly.
  auto orphan = session_on(loop, &scripts)->channel_sender();
  EXPECT_FALSE(orphan.document_alive());
  orphan(1, "no session");
  loop.run();
  EXPECT_EQ(scripts.size(), 3u);
}

TEST(MessageCaller, LocalOnlyWhenTheCommittedDocumentAndTheClaimedOriginAre) {
  struct Row {
    const char* committed;  // nullptr: nothing committed yet
    const char* claimed;
    const char* caller;
  } rows[] = {
      {"https://app.veltrano.ai/chat", hosted, hosted},
      {"https://app.veltrano.ai/", "veltrano://localhost", "veltrano://localhost"},
      {"veltrano://localhost/", hosted, hosted},
      // A departing page posting after the next document committed.
      {"https://app.veltrano.ai/", "https://sign-in.example", "null"},
      // A local sender's claim in a main frame that has left.
      {"https://sign-in.example/", hosted, "null"},
      {nullptr, hosted, "null"},
      {"", hosted, "null"},
      {"https://app.veltrano.ai/", "", "null"},
      {"https://app.veltrano.ai/", "null", "null"},
      {"https://app.veltrano.ai/", "not an origin", "null"},
      {"https://app.veltrano.ai/", "https://app.veltrano.ai:8443", "null"},
      {"https://app.veltrano.ai/", "http://app.veltrano.ai", "null"},
      {"http://app.veltrano.ai/", hosted, "null"},
      {"https://app.veltrano.ai.example/", hosted, "null"},
  };
  FakeMainLoop loop;
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.committed != nullptr ? row.committed : "(none)") + " / " +
                 row.claimed);
    // A new session for each row, so that a commit from an earlier row cannot decide a later one.
    auto session = session_on(loop);
    // A null pointer skips the commit altogether, which is a different case from the row that
    // commits an empty address.
    if (row.committed != nullptr) session->committed(row.committed);
    EXPECT_EQ(session->message_caller(row.claimed), row.caller);
    bridge::Call posted;
    // The label in the posted message is the page's own claim. The session must replace it with
    // the label it was created with, for both the window and the web view.
    posted.window_label = "page's word";
    const bridge::Call call = session->message_call(std::move(posted), row.claimed);
    EXPECT_EQ(call.page_address, row.caller);
    EXPECT_EQ(call.window_label, "main");
    EXPECT_EQ(call.webview_label, "main");
  }
  // Without a front-end address no page is local.
  EXPECT_EQ(shell::message_caller(true, hosted, std::nullopt), "null");
  // The rule follows the latest commit, not the first.
  auto session = session_on(loop);
  session->committed("https://app.veltrano.ai/");
  session->committed("https://elsewhere.example/");
  EXPECT_EQ(session->message_caller(hosted), "null");
}

TEST(WindowRegistry, FindsWindowsByLabelInTheOrderTheyWereMade) {
  shell::WindowRegistry<int> windows;
  EXPECT_TRUE(windows.add("main", 1));
  EXPECT_TRUE(windows.add("about", 2));
  // A label already taken is refused and the first value stays, as the lookup of "main" below
  // shows.
  EXPECT_FALSE(windows.add("main", 3));
  ASSERT_NE(windows.find("main"), nullptr);
  EXPECT_EQ(*windows.find("main"), 1);
  EXPECT_EQ(windows.labels(), (std::vector<std::string>{"main", "about"}));
  windows.remove("main");
  EXPECT_FALSE(windows.contains("main"));
  EXPECT_EQ(windows.find("main"), nullptr);
  // Removing a label that was never added changes nothing.
  windows.remove("never there");
  EXPECT_EQ(windows.labels(), std::vector<std::string>{"about"});
  // A removed label may be used again, but it joins at the end and does not get its old place
  // back.
  EXPECT_TRUE(windows.add("main", 4));
  EXPECT_EQ(windows.labels(), (std::vector<std::string>{"about", "main"}));
}

// The request transport as a backend runs it: the fake backend's window
// session decodes the request with the real gate, the core answers on a
// worker, the answer goes out on the main loop.
class RequestThroughTheCore : public ::testing::Test {
 protected:
  // Given to the builder and sent by default with each request; the two must agree for a call to
  // be admitted.
  static constexpr char run_key[] = "0123456789abcdefghij";

  void SetUp() override {
    shell::AppBuilder builder(bridge::BridgeKey::from_text(run_key));
    auto backend = std::make_unique<testing_support::FakeBackend>(&journal_);
    // The pointer is taken before ownership moves into build. It may be used only while app_
    // lives.
    backend_ = backend.get();
    auto built = builder.build(*config::build_configuration(), std::move(backend));
    ASSERT_TRUE(built.has_value());
    app_.emplace(std::move(*built));
    shell::WindowSpec spec;
    spec.label = "main";
    spec.address = front_end();
    // Creating the window is what makes the session looked up next. A fatal failure here in SetUp
    // keeps the test body from running with null pointers.
    ASSERT_TRUE(app_->create_window(spec).has_value());
    session_ = backend_->session("main");
    ASSERT_TRUE(session_);
    session_->committed("https://app.veltrano.ai/");
  }

  // The status and body the scheme would answer with.
  transport::DirectAnswer request(shell::DocumentSession* session, std::string method,
                                  std::optional<std::string_view> key = run_key) {
    // The path is percent-encoded and reads plugin:app|version. The arguments "%7B%7D" decode to
    // {}, and their stated size is 6 because it counts the encoded bytes; change the two together.
    const bridge::RequestHead head{.method = method,
                                   .path = "/plugin%3Aapp%7Cversion",
                                   .origin = hosted,
                                   .key = key,
                                   .call_id = std::nullopt,
                                   .arguments_size = 6,
                                   .read_arguments = [] { return std::string("%7B%7D"); }};
    auto record = std::make_shared<AnswerRecord>();
    // A request that its head settles comes back as a direct answer. Otherwise the lambda supplies
    // the responder, and the answer reaches the record later through the loop. The function is
    // static, so it can also be asked with a null session.
    auto direct = shell::DocumentSession::take_request(session, head, [&] {
      return std::make_shared<shell::AnswerOnceResponder>(
          backend_->loop().poster(), std::make_shared<RecordingAnswer>(record, backend_->loop()));
    });
    if (direct) return *direct;
    // A deadline for a broken build only, not a measure of speed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      backend_->loop().run();
      // Locked only after run() has returned: the answer's methods, called from inside the loop,
      // take this same mutex, and holding it across run() would deadlock. The release follows the
      // answer, so once it is seen nothing more will be sent.
      std::lock_guard lock(record->mutex);
      if (record->released) break;
    }
    std::lock_guard lock(record->mutex);
    EXPECT_TRUE(record->everything_on_main);
    // No answer by the deadline, or more than one, gives status 0, which is no HTTP status and so
    // matches no expected row.
    if (record->sent.size() != 1) return {0, "no answer"};
    return transport::DirectAnswer{
        record->sent[0].first ? transport::status_ok : transport::status_refused,
        record->sent[0].second};
  }

  // Declared first and so destroyed last, after app_ and the backend that was given its address.
  std::vector<std::string> journal_;
  testing_support::FakeBackend* backend_ = nullptr;
  std::optional<shell::App> app_;
  std::shared_ptr<shell::DocumentSession> session_;
};

TEST_F(RequestThroughTheCore, AnswersFromTheHeadOrFromTheService) {
  // full is the window's own session, without_sink a session with an empty route, and none a null
  // session.
  enum class Bridge { full, without_sink, none };
  struct Row {
    Bridge bridge;
    const char* method;
    std::optional<std::string_view> key;
    int status;
  } rows[] = {
      {Bridge::full, "OPTIONS", run_key, transport::status_no_content},
      {Bridge::full, "GET", run_key, transport::status_wrong_method},
      {Bridge::full, "", run_key, transport::status_wrong_method},
      {Bridge::full, "post", run_key, transport::status_wrong_method},
      {Bridge::full, "POST", "wrong", static_cast<int>(bridge::unanswered_status)},
      {Bridge::full, "POST", std::nullopt, static_cast<int>(bridge::unanswered_status)},
      {Bridge::full, "POST", run_key, transport::status_ok},
      // A web view without the bridge, or whose calls go nowhere, answers a
      // preflight and nothing else.
      {Bridge::without_sink, "OPTIONS", run_key, transport::status_no_content},
      {Bridge::without_sink, "POST", run_key, transport::status_wrong_method},
      {Bridge::none, "OPTIONS", run_key, transport::status_no_content},
      {Bridge::none, "POST", run_key, transport::status_wrong_method},
  };
  // Stands before the session that posts to it, so it is destroyed after it.
  FakeMainLoop loop;
  auto sinkless = session_on(loop);
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.method) + " " + std::to_string(static_cast<int>(row.bridge)));
    shell::DocumentSession* session = row.bridge == Bridge::full           ? session_.get()
                                      : row.bridge == Bridge::without_sink ? sinkless.get()
                                                                           : nullptr;
    const auto got = request(session, row.method, row.key);
    // The method is compared exactly, so "post" is refused like "GET". A wrong key and a missing
    // one get the same status, so a page cannot tell the two apart.
    EXPECT_EQ(got.status, row.status);
    if (row.status == static_cast<int>(bridge::unanswered_status)) {
      EXPECT_EQ(got.body, "");
    }
  }
}

}  // namespace
