#include "bridge/request_decoder.hpp"

#include <cstddef>
#include <string_view>
#include <utility>
#include <variant>

#include "bridge/arguments.hpp"
#include "bridge/call.hpp"
#include "bridge/gate.hpp"
#include "bridge/identifier.hpp"
#include "bridge/messages.hpp"
#include "url/percent_encoding.hpp"

namespace bridge {

RequestOutcome decode_request(const RequestHead& head, const Judge& judge, RequestLabels labels) {
  if (head.method == "OPTIONS") return request::Preflight{};
  if (head.method != "POST") return request::WrongMethod{};

  Call call;
  call.identifier = identifier_from_path(head.path);
  call.page_address = head.origin ? std::string(*head.origin) : std::string();
  call.window_label = std::move(labels.window_label);
  call.webview_label = std::move(labels.webview_label);
  // A missing key is a wrong one, and reported as such.
  call.key = std::string(head.key.value_or(std::string_view()));
  call.call_id = std::string(head.call_id.value_or(std::string_view()));

  // Judged before anything of the arguments: a caller without the key, or
  // one the rules refuse, learns nothing of how they would be read.
  Verdict verdict = judge(call);
  if (std::holds_alternative<Unanswered>(verdict)) return request::Unanswered{};
  if (auto* refused = std::get_if<Refused>(&verdict)) {
    return request::Refused{std::move(refused->text)};
  }
  if (!head.arguments) {
    return request::Refused{std::string(messages::request_without_arguments)};
  }
  if (head.arguments->size() > max_arguments_header_bytes) {
    call.arguments_fault = ArgumentsFault::too_large;
    return call;
  }
  // Nesting and size are bounded as on the message transport; a fault is
  // answered by the gate with an argument error.
  set_arguments(call, url::percent_decode(*head.arguments));
  return call;
}

}  // namespace bridge
