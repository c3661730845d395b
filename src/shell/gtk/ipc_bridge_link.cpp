/*
 * Ties one shared link to each bridged web view and uses a generation counter to keep one
 * document's late work away from the next. attach_bridge stores the link as data on the view; the
 * registry holds only weak references. Each committed load raises the generation and runs the
 * releases still held; destroying the view clears its pointer and runs them too. Channel senders
 * carry the generation they were made in and compare it on the main thread just before delivery.
 */
#include "shell/gtk/ipc_bridge_link.hpp"

#include "bridge/bridge_script.hpp"
#include "bridge/origin.hpp"
#include "shell/gtk/ipc_main_thread.hpp"
#include "shell/gtk/ipc_scheme.hpp"
#include "shell/gtk/script_message_bridge.hpp"

namespace shell::gtk {

namespace {

constexpr char link_key[] = "veltrano-bridge-link";

std::vector<std::weak_ptr<BridgeLink>>& registry() {
  static std::vector<std::weak_ptr<BridgeLink>> links;
  return links;
}

// The list is moved out first, so a release that calls hold_unanswered cannot change the vector
// being walked.
void release_all(BridgeLink& link) {
  auto pending = std::move(link.release_pending);
  link.release_pending.clear();
  for (auto& release : pending) release();
}

// The pointer is cleared before the releases run, so a hold_unanswered made by one of them
// releases at once.
void forget_view(gpointer data) {
  auto* link = static_cast<std::shared_ptr<BridgeLink>*>(data);
  (*link)->view = nullptr;
  release_all(**link);
  delete link;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer /*data*/) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto link = BridgeLink::of(view);
  if (!link) return;
  ++link->generation;
  const char* uri = webkit_web_view_get_uri(view);
  link->committed_uri = uri != nullptr ? uri : "";
  // The document that made the unanswered calls is gone.
  release_all(*link);
}

}  // namespace

std::vector<std::shared_ptr<BridgeLink>> all_bridge_links() {
  std::vector<std::shared_ptr<BridgeLink>> alive;
  std::erase_if(registry(), [](const std::weak_ptr<BridgeLink>& w) { return w.expired(); });
  for (const auto& weak : registry()) {
    // Another shared_ptr can keep a link past its view, so a successful lock alone does not prove
    // the view exists.
    if (auto link = weak.lock(); link && link->view != nullptr) alive.push_back(link);
  }
  return alive;
}

std::shared_ptr<BridgeLink> BridgeLink::of(WebKitWebView* view) {
  auto* link =
      static_cast<std::shared_ptr<BridgeLink>*>(g_object_get_data(G_OBJECT(view), link_key));
  return link != nullptr ? *link : nullptr;
}

void BridgeLink::hold_unanswered(std::uint64_t for_generation, std::function<void()> release) {
  // A call from generation 3 that gets here after the commit to 4 is released at once: the commit
  // has already emptied the list.
  if (view == nullptr || for_generation != generation) {
    release();
    return;
  }
  release_pending.push_back(std::move(release));
}

ChannelSender BridgeLink::channel_sender() {
  std::weak_ptr<BridgeLink> weak = weak_from_this();
  // Read here, not at delivery: a sender made in generation 3 delivers nothing once 4 commits.
  const std::uint64_t for_generation = generation;
  return [weak, for_generation](std::uint32_t channel, nlohmann::json message) {
    // Escaped to ASCII, so that the text is a valid script whatever the
    // message holds.
    std::string text = bridge::channel_delivery_script(
        channel, message.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace));
    post_to_main([weak, for_generation, text = std::move(text)] {
      auto link = weak.lock();
      if (!link || link->view == nullptr || link->generation != for_generation) return;
      webkit_web_view_evaluate_javascript(link->view, text.c_str(),
                                          static_cast<gssize>(text.size()), nullptr, nullptr,
                                          nullptr, nullptr, nullptr);
    });
  };
}

bool BridgeLink::main_frame_is_local() const {
  if (!front_end || committed_uri.empty()) return false;
  return bridge::judge_origin(committed_uri, *front_end).kind == config::OriginKind::local;
}

void attach_bridge(WebKitWebView* view, std::string window_label, CallSink sink,
                   std::optional<url::Url> front_end) {
  auto link = std::make_shared<BridgeLink>();
  link->view = view;
  // One web view per window: it carries the window's label.
  link->webview_label = window_label;
  link->window_label = std::move(window_label);
  link->sink = std::move(sink);
  link->front_end = std::move(front_end);
  registry().push_back(link);
  // The view's data owns this heap-allocated shared_ptr; forget_view deletes it.
  g_object_set_data_full(G_OBJECT(view), link_key, new std::shared_ptr<BridgeLink>(link),
                         &forget_view);
  g_signal_connect(view, "load-changed", G_CALLBACK(&on_load_changed), nullptr);
  register_ipc_scheme(webkit_web_view_get_context(view));
  attach_script_message_handler(view);
}

}  // namespace shell::gtk
