/*
 * Answers a page's questions about web views in two stages. The calling thread recognises the
 * command and settles which label is meant, so unknown commands and bad arguments end there.
 * Reading the views is posted to the thread that owns the windows, and that task resolves or
 * rejects the call.
 */
#include "shell/builtin/webview_service.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "shell/builtin/label_argument.hpp"

#include "bridge/json_reader.hpp"
#include "shell/builtin/messages.hpp"
#include "shell/builtin/shell_queries.hpp"
#include "shell/session/invocation.hpp"

namespace shell::builtin {

namespace {

using Json = nlohmann::json;

enum class Question { all, position, size };

std::optional<Question> question_of(std::string_view command) {
  if (command == "get_all_webviews") return Question::all;
  if (command == "webview_position") return Question::position;
  if (command == "webview_size") return Question::size;
  return std::nullopt;
}

}  // namespace

bool WebviewService::handle(Invocation& call) {
  auto question = question_of(call.command);
  if (!question) {
    return false;
  }
  if (queries_ == nullptr) {
    call.responder->reject(std::string(messages::no_window_queries));
    return true;
  }
  std::string label = call.webview_label;
  // The list is about all views, so a "label" argument sent with it is ignored and cannot make it
  // fail.
  if (*question != Question::all) {
    auto named = label_argument(call, std::move(label));
    if (!named) {
      call.responder->reject(named.error());
      return true;
    }
    label = std::move(*named);
  }
  // The task may run after this method has returned, so it captures its own copies and the queries
  // pointer, never `call` or `this`.
  auto responder = call.responder;
  ShellQueries* queries = queries_;
  queries->on_window_thread([queries, responder, label = std::move(label), q = *question] {
    const auto views = queries->webviews();
    if (q == Question::all) {
      Json all = Json::array();
      for (const auto& v : views) {
        all.push_back(Json{{"label", v.label}, {"windowLabel", v.window_label}});
      }
      responder->resolve(std::move(all));
      return;
    }
    for (const auto& v : views) {
      if (v.label != label) continue;
      responder->resolve(q == Question::position
                             ? Json{{"x", v.position.x}, {"y", v.position.y}}
                             : Json{{"width", v.size.width}, {"height", v.size.height}});
      return;
    }
    // No view carries the label, for instance because its window closed before the task ran.
    responder->reject(messages::webview_not_found(label));
  });
  return true;
}

}  // namespace shell::builtin
