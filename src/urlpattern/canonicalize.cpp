#include "urlpattern/canonicalize.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "support/ascii.hpp"
#include "support/expected.hpp"
#include "url/url.hpp"
#include "url/url_parser.hpp"
#include "urlpattern/messages.hpp"
#include "urlpattern/pattern_error.hpp"

namespace urlpattern {
namespace {

support::unexpected<PatternError> error(std::string_view reason) {
  return support::unexpected(PatternError{std::string(reason)});
}

// "Create a dummy URL": every canonicaliser starts from the same special
// URL and lets one parser state rewrite one of its components.
url::Url dummy_url() {
  static const url::Url dummy = *url::Url::parse("https://dummy.invalid/");
  return dummy;
}

}  // namespace

// A protocol is checked by parsing a whole URL with it rather than through
// the protocol setter, whose state override refuses special/non-special
// switches that a pattern must be free to make.
Result<std::string> canonicalize_protocol(std::string_view value) {
  if (value.empty()) return std::string();
  std::string input(value);
  input += "://dummy.invalid/";
  auto parsed = url::Url::parse(input);
  if (!parsed) return error(messages::invalid_protocol);
  return parsed->scheme();
}

Result<std::string> canonicalize_username(std::string_view value) {
  if (value.empty()) return std::string();
  url::Url dummy = dummy_url();
  dummy.set_username(value);
  return dummy.username();
}

Result<std::string> canonicalize_password(std::string_view value) {
  if (value.empty()) return std::string();
  url::Url dummy = dummy_url();
  dummy.set_password(value);
  return dummy.password();
}

Result<std::string> canonicalize_hostname(std::string_view value) {
  if (value.empty()) return std::string();
  url::Url dummy = dummy_url();
  if (url::parse_with_override(value, dummy.record, url::State::hostname) ==
      url::OverrideOutcome::failed) {
    return error(messages::invalid_hostname);
  }
  return dummy.hostname();
}

// Bracketed IPv6 patterns are not run through the host parser, which would
// reject the pattern syntax inside them; only their characters are checked.
Result<std::string> canonicalize_ipv6_hostname(std::string_view value) {
  std::string result;
  result.reserve(value.size());
  for (char c : value) {
    if (!support::ascii::is_hex_digit(c) && c != '[' && c != ']' && c != ':') {
      return error(messages::invalid_ipv6_hostname);
    }
    result += support::ascii::to_lower(c);
  }
  return result;
}

Result<std::string> canonicalize_port(std::string_view value,
                                      std::optional<std::string_view> protocol) {
  if (value.empty()) return std::string();
  url::Url dummy = dummy_url();
  // The scheme decides which port is the default and so dropped.
  dummy.record.scheme = protocol ? std::string(*protocol) : std::string();
  if (url::parse_with_override(value, dummy.record, url::State::port) ==
      url::OverrideOutcome::failed) {
    return error(messages::invalid_port);
  }
  return dummy.port_string();
}

// Called on pieces of a pathname, so the parser must not add its own leading
// "/": a piece without one gets "/-" put in front (the "-" keeps a leading
// "." from being read as a dot segment), and those two bytes are cut off
// again afterwards.
Result<std::string> canonicalize_pathname(std::string_view value) {
  if (value.empty()) return std::string();
  const bool leading_slash = value.front() == '/';
  std::string modified = leading_slash ? std::string() : std::string("/-");
  modified += value;
  url::Url dummy = dummy_url();
  dummy.record.path.clear();
  if (url::parse_with_override(modified, dummy.record, url::State::path_start) ==
      url::OverrideOutcome::failed) {
    return error(messages::invalid_pathname);
  }
  std::string result = dummy.pathname();
  if (!leading_slash) result = result.size() >= 2 ? result.substr(2) : std::string();
  return result;
}

Result<std::string> canonicalize_opaque_pathname(std::string_view value) {
  if (value.empty()) return std::string();
  url::Url dummy = dummy_url();
  dummy.record.opaque_path = true;
  dummy.record.path = {std::string()};
  if (url::parse_with_override(value, dummy.record, url::State::opaque_path) ==
      url::OverrideOutcome::failed) {
    return error(messages::invalid_pathname);
  }
  return dummy.pathname();
}

Result<std::string> canonicalize_search(std::string_view value) {
  if (value.empty()) return std::string();
  url::Url dummy = dummy_url();
  dummy.record.query = std::string();
  url::parse_with_override(value, dummy.record, url::State::query);
  return dummy.record.query.value_or(std::string());
}

Result<std::string> canonicalize_hash(std::string_view value) {
  if (value.empty()) return std::string();
  url::Url dummy = dummy_url();
  dummy.record.fragment = std::string();
  url::parse_with_override(value, dummy.record, url::State::fragment);
  return dummy.record.fragment.value_or(std::string());
}

}  // namespace urlpattern
