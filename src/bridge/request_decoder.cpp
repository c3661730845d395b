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
#include "support/ascii.hpp"

namespace bridge {

namespace {

constexpr std::string_view json_media_type = "application/json";

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

bool is_json_content_type(std::string_view value) {
  const std::size_t parameters = value.find(';');
  return support::ascii::equals_ignoring_case(trim(value.substr(0, parameters)), json_media_type);
}

RequestOutcome decode_request(const RequestHead& head, const Judge& judge,
                              const BodyReader& read_body, RequestLabels labels) {
  if (head.method == "OPTIONS") return request::Preflight{};
  if (head.method != "POST") return request::WrongMethod{};

  Call call;
  call.identifier = identifier_from_path(head.path);
  call.page_address = head.origin ? std::string(*head.origin) : std::string();
  call.window_label = std::move(labels.window_label);
  call.webview_label = std::move(labels.webview_label);
  // A missing key is a wrong one, and reported as such.
  call.key = std::string(head.key.value_or(std::string_view()));

  // Judged before anything of the body: a frame without the key cannot send
  // it as a header in a no-cors request, and a frame of another origin is
  // refused by the rules, so the bodies that the web view cannot hand over
  // (a Blob, a FormData with a file) are read for none of them.
  Verdict verdict = judge(call);
  if (std::holds_alternative<Unanswered>(verdict)) return request::Unanswered{};
  if (auto* refused = std::get_if<Refused>(&verdict)) {
    return request::Refused{std::move(refused->text)};
  }
  if (!head.content_type || !is_json_content_type(*head.content_type)) {
    return request::Refused{std::string(messages::request_not_json)};
  }

  std::string body = read_body(max_request_body_bytes);
  if (body.size() > max_request_body_bytes) {
    call.arguments_fault = ArgumentsFault::too_large;
    return call;
  }
  // Nesting and size are bounded as on the message transport; a fault is
  // answered by the gate with an argument error.
  set_arguments(call, body);
  return call;
}

}  // namespace bridge
