#include "bridge/request_decoder.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "bridge/arguments.hpp"
#include "bridge/call.hpp"
#include "bridge/gate.hpp"
#include "bridge/identifier.hpp"
#include "bridge/limits.hpp"
#include "bridge/messages.hpp"
#include "url/percent_encoding.hpp"

namespace bridge {

RequestOutcome decode_request(const RequestHead& head, const Judge& judge, RequestLabels labels) {
  if (head.method == "OPTIONS") return request::Preflight{};
  if (head.method != "POST") return request::WrongMethod{};

  Call call;
  call.page_address = head.origin ? std::string(*head.origin) : std::string();
  call.window_label = std::move(labels.window_label);
  call.webview_label = std::move(labels.webview_label);
  // A missing key is a wrong one, and reported as such.
  call.key = std::string(head.key.value_or(std::string_view()));
  call.call_id = std::string(head.call_id.value_or(std::string_view()));
  // Sizes before decoding: an over-long path is never decoded, and a
  // decoded one above the bound is refused alike.
  if (!head.path || head.path->size() > max_path_bytes) {
    call.identifier_too_long = true;
  } else {
    call.identifier = identifier_from_path(*head.path);
    if (call.identifier.size() > limits::max_identifier_bytes) {
      call.identifier.clear();
      call.identifier_too_long = true;
    }
  }

  // Judged before anything of the arguments: a caller without the key, or
  // one the rules refuse, learns nothing of how they would be read.
  Verdict verdict = judge(call);
  if (std::holds_alternative<Unanswered>(verdict)) return request::Unanswered{};
  if (auto* refused = std::get_if<Refused>(&verdict)) {
    return request::Refused{std::move(refused->text)};
  }
  auto& admitted = std::get<Admitted>(verdict);
  if (!head.arguments_size || !head.read_arguments) {
    return request::Refused{std::string(messages::request_without_arguments)};
  }
  // Nesting and size are bounded as on the message transport, and a fault
  // is refused with the text the gate gives a message's: here, where the
  // arguments are read, so that the call is judged once.
  if (*head.arguments_size > max_arguments_header_bytes) {
    call.arguments_fault = ArgumentsFault::too_large;
  } else if (const std::string arguments = head.read_arguments();
             arguments.size() > max_arguments_header_bytes) {
    call.arguments_fault = ArgumentsFault::too_large;
  } else {
    set_arguments(call, url::percent_decode(arguments));
  }
  if (call.arguments_fault) {
    return request::Refused{
        messages::unreadable_arguments(*call.arguments_fault, admitted.command)};
  }
  return request::Admitted{std::move(call), std::move(admitted)};
}

}  // namespace bridge
