/*
 * Answers read-only window questions through a table that maps each command to a function turning
 * `WindowFacts` into JSON. The handler picks the function and the label on the calling thread,
 * then posts a task that fetches the facts on the window thread and applies the function to them.
 * Listing the windows takes the same path but has no table entry, and a null function stands for
 * it.
 */
#include "shell/builtin/window_service.hpp"

#include <nlohmann/json_fwd.hpp>

#include "shell/builtin/label_argument.hpp"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "bridge/json_reader.hpp"
#include "shell/builtin/messages.hpp"
#include "shell/builtin/shell_queries.hpp"
#include "shell/session/invocation.hpp"

namespace shell::builtin {

namespace {

using Json = nlohmann::json;
using Answer = Json (*)(const WindowFacts&);

Json size_of(Size size) { return Json{{"width", size.width}, {"height", size.height}}; }
// An unknown position becomes JSON null, which a page can tell apart from a real position at 0, 0.
Json position_of(const std::optional<Position>& p) {
  if (!p) return nullptr;
  return Json{{"x", p->x}, {"y", p->y}};
}

// The table is built on the first call and shared afterwards. Its lambdas capture nothing, so each
// converts to a plain function pointer that a task can copy. Two answers have no field of their
// own: "is_maximizable" repeats `resizable`, and "is_minimizable" is true for every window.
const std::map<std::string, Answer, std::less<>>& answers() {
  static const std::map<std::string, Answer, std::less<>> table = {
      {"title", [](const WindowFacts& w) { return Json(w.title); }},
      {"inner_size", [](const WindowFacts& w) { return size_of(w.inner_size); }},
      {"outer_size", [](const WindowFacts& w) { return size_of(w.outer_size); }},
      {"inner_position", [](const WindowFacts& w) { return position_of(w.inner_position); }},
      {"outer_position", [](const WindowFacts& w) { return position_of(w.outer_position); }},
      {"is_fullscreen", [](const WindowFacts& w) { return Json(w.fullscreen); }},
      {"is_maximized", [](const WindowFacts& w) { return Json(w.maximized); }},
      {"is_minimized", [](const WindowFacts& w) { return Json(w.minimized); }},
      {"is_focused", [](const WindowFacts& w) { return Json(w.focused); }},
      {"is_visible", [](const WindowFacts& w) { return Json(w.visible); }},
      {"is_decorated", [](const WindowFacts& w) { return Json(w.decorated); }},
      {"is_resizable", [](const WindowFacts& w) { return Json(w.resizable); }},
      {"is_maximizable", [](const WindowFacts& w) { return Json(w.resizable); }},
      {"is_minimizable", [](const WindowFacts&) { return Json(true); }},
      {"is_closable", [](const WindowFacts& w) { return Json(w.closable); }},
      {"is_enabled", [](const WindowFacts& w) { return Json(w.enabled); }},
      {"is_always_on_top", [](const WindowFacts& w) { return Json(w.always_on_top); }},
      {"scale_factor", [](const WindowFacts& w) { return Json(w.scale_factor); }},
      {"theme", [](const WindowFacts& w) { return w.theme ? Json(*w.theme) : Json(nullptr); }},
  };
  return table;
}

}  // namespace

bool WindowService::handle(Invocation& call) {
  const bool list = call.command == "get_all_windows";
  auto answer = answers().find(call.command);
  // False leaves the call unanswered here, so this test has to come before anything that touches
  // the responder.
  if (!list && answer == answers().end()) {
    return false;
  }
  if (queries_ == nullptr) {
    call.responder->reject(std::string(messages::no_window_queries));
    return true;
  }
  // The window asked about: the "label" argument when the page names one,
  // else the calling window.
  std::string label = call.window_label;
  if (!list) {
    auto named = label_argument(call, std::move(label));
    if (!named) {
      call.responder->reject(named.error());
      return true;
    }
    label = std::move(*named);
  }
  auto responder = call.responder;
  ShellQueries* queries = queries_;
  // For the list command `answer` is the end iterator and must not be dereferenced. "title" yields
  // its table function, "get_all_windows" yields null.
  Answer read = list ? nullptr : answer->second;
  queries->on_window_thread([queries, responder, label = std::move(label), read] {
    if (read == nullptr) {
      responder->resolve(queries->window_labels());
      return;
    }
    // The window is looked up by label inside the task, since it may have closed after the page
    // asked.
    auto facts = queries->window(label);
    if (!facts) {
      responder->reject(messages::window_not_found(label));
      return;
    }
    responder->resolve(read(*facts));
  });
  // True says only that the command belongs to this service; the answer may still be pending.
  return true;
}

}  // namespace shell::builtin
