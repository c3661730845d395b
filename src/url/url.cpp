/*
 * Implements the URL object around a single Record: parsing fills it, getters read or serialize
 * it, and setters change it. Parsing goes through parse_record and yields an object only on
 * success, whereas most setters run the same state machine on the live record through
 * parse_with_override, started at the state of the component concerned. Text components are stored
 * percent-encoded and without their delimiters, so serializing only has to join them. The origin
 * is computed from the record on each request.
 */
#include "url/url.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/expected.hpp"
#include "support/utf8.hpp"
#include "url/host.hpp"
#include "url/messages.hpp"
#include "url/parse_error.hpp"
#include "url/percent_encoding.hpp"
#include "url/url_parser.hpp"

namespace url {
namespace {

struct SpecialScheme {
  std::string_view name;
  std::optional<uint16_t> port;
};

// https://url.spec.whatwg.org/#special-scheme: the schemes with special parsing, and their
// default ports.
constexpr std::array<SpecialScheme, 6> kSpecialSchemes{{
    {"ftp", 21},
    {"file", std::nullopt},
    {"http", 80},
    {"https", 443},
    {"ws", 80},
    {"wss", 443},
}};

// https://url.spec.whatwg.org/#cannot-have-a-username-password-port
bool cannot_have_credentials_or_port(const Url::Record& r) {
  // Without a non-empty host there is nothing for credentials or a port to attach to, and file
  // URLs take neither. The username, password and port setters test this before touching the
  // record.
  return !r.host || r.host->kind == HostKind::empty || r.scheme == "file";
}

void append_path(std::string& out, const Url::Record& r) {
  if (r.opaque_path) {
    if (!r.path.empty()) out += r.path[0];
    return;
  }
  for (const std::string& segment : r.path) {
    out += '/';
    out += segment;
  }
}

// Both failed and refused become false, so callers of the setters cannot tell the two apart.
bool accepted(OverrideOutcome outcome) { return outcome == OverrideOutcome::done; }

}  // namespace

bool is_special_scheme(std::string_view scheme) {
  for (const SpecialScheme& s : kSpecialSchemes) {
    if (s.name == scheme) return true;
  }
  return false;
}

std::optional<uint16_t> default_port(std::string_view scheme) {
  for (const SpecialScheme& s : kSpecialSchemes) {
    if (s.name == scheme) return s.port;
  }
  return std::nullopt;
}

// ---- Origins (HTML's origin concept as the URL Standard derives it, 4.7).

std::string Origin::serialize() const {
  if (opaque) return "null";
  std::string out = scheme + "://" + host.serialize();
  if (port) out += ":" + std::to_string(*port);
  return out;
}

bool operator==(const Origin& a, const Origin& b) {
  // This makes the comparison non-reflexive: an opaque origin does not even equal itself.
  if (a.opaque || b.opaque) return false;
  return a.scheme == b.scheme && a.host == b.host && a.port == b.port;
}

// ---- Parsing.

Result<Url> Url::parse(std::string_view input, const Url* base) {
  Result<Record> record = parse_record(input, base != nullptr ? &base->record : nullptr);
  if (!record) return support::unexpected(std::move(record.error()));
  Url url;
  url.record = std::move(*record);
  return url;
}

Result<Url> Url::parse(std::string_view input, std::string_view base) {
  Result<Url> parsed_base = parse(base);
  if (!parsed_base) return support::unexpected(ParseError{std::string(messages::invalid_base)});
  // parsed_base lives until this call returns, and the new record holds copies of whatever it
  // inherits, so nothing points into the base afterwards.
  return parse(input, &*parsed_base);
}

// ---- The record.

const std::string& Url::scheme() const { return record.scheme; }
const std::string& Url::username() const { return record.username; }
const std::string& Url::password() const { return record.password; }
const std::optional<Host>& Url::host() const { return record.host; }
std::optional<uint16_t> Url::port() const { return record.port; }
bool Url::has_opaque_path() const { return record.opaque_path; }
const std::vector<std::string>& Url::path() const { return record.path; }
const std::optional<std::string>& Url::query() const { return record.query; }
const std::optional<std::string>& Url::fragment() const { return record.fragment; }
bool Url::is_special() const { return is_special_scheme(record.scheme); }

// https://url.spec.whatwg.org/#concept-url-serializer
std::string Url::href(bool exclude_fragment) const {
  const Record& r = record;
  std::string out = r.scheme;
  out += ':';
  if (r.host) {
    out += "//";
    if (!r.username.empty() || !r.password.empty()) {
      out += r.username;
      // A password without a username still gets its colon, as in ":pw@".
      if (!r.password.empty()) out += ":" + r.password;
      out += '@';
    }
    out += r.host->serialize();
    if (r.port) out += ":" + std::to_string(*r.port);
  } else if (!r.opaque_path && r.path.size() > 1 && r.path[0].empty()) {
    // Without "/." the path "//x" would reparse as a host.
    out += "/.";
  }
  append_path(out, r);
  if (r.query) out += "?" + *r.query;
  if (!exclude_fragment && r.fragment) out += "#" + *r.fragment;
  return out;
}

// https://url.spec.whatwg.org/#concept-url-origin
// blob: URLs take the origin of the URL they wrap when that is an http(s) URL;
// the network schemes give a tuple; everything else (file included, which the
// standard leaves to us) is opaque.
Origin Url::origin() const {
  const std::string& s = record.scheme;
  if (s == "blob") {
    Result<Url> inner = parse(pathname());
    if (inner && (inner->scheme() == "http" || inner->scheme() == "https")) return inner->origin();
    return Origin{};
  }
  if (s == "ftp" || s == "http" || s == "https" || s == "ws" || s == "wss") {
    Origin o;
    o.opaque = false;
    o.scheme = s;
    o.host = record.host.value_or(Host{});
    o.port = record.port;
    return o;
  }
  return Origin{};
}

// ---- The URL API's getters (https://url.spec.whatwg.org/#url-class).

std::string Url::protocol() const { return record.scheme + ":"; }

std::string Url::host_port() const {
  if (!record.host) return {};
  std::string out = record.host->serialize();
  if (record.port) out += ":" + std::to_string(*record.port);
  return out;
}

std::string Url::hostname() const { return record.host ? record.host->serialize() : std::string(); }

std::string Url::port_string() const {
  return record.port ? std::to_string(*record.port) : std::string();
}

std::string Url::pathname() const {
  std::string out;
  append_path(out, record);
  return out;
}

std::string Url::search() const {
  // A query that is present but empty also gives "", while href still writes its "?".
  if (!record.query || record.query->empty()) return {};
  return "?" + *record.query;
}

std::string Url::hash() const {
  if (!record.fragment || record.fragment->empty()) return {};
  return "#" + *record.fragment;
}

// ---- The URL API's setters (https://url.spec.whatwg.org/#url-class).
// They return false where the API would drop the value: a parse failure or a value this URL cannot
// take. Some failures still leave earlier parts applied ("host:bad-port" sets the host), exactly as
// in a browser.

bool Url::set_href(std::string_view value) {
  // Parsed into a separate object first, so a bad value leaves this URL unchanged.
  Result<Url> parsed = parse(value);
  if (!parsed) return false;
  record = std::move(parsed->record);
  return true;
}

bool Url::set_protocol(std::string_view value) {
  std::string input(value);
  // The scheme state ends at a colon, so one is added for callers that pass "https". For "https:"
  // the machine stops at the first colon and never reads the second.
  input += ':';
  return accepted(parse_with_override(input, record, State::scheme_start));
}

bool Url::set_username(std::string_view value) {
  if (cannot_have_credentials_or_port(record)) return false;
  // "%" is not in the userinfo set, so escapes already in the value survive: "a%20b" stays as it
  // is, while "a:b" becomes "a%3Ab".
  record.username = percent_encode(support::utf8::repair(value), EncodeSet::userinfo);
  return true;
}

bool Url::set_password(std::string_view value) {
  if (cannot_have_credentials_or_port(record)) return false;
  record.password = percent_encode(support::utf8::repair(value), EncodeSet::userinfo);
  return true;
}

bool Url::set_host(std::string_view value) {
  if (record.opaque_path) return false;
  return accepted(parse_with_override(value, record, State::host));
}

bool Url::set_hostname(std::string_view value) {
  if (record.opaque_path) return false;
  return accepted(parse_with_override(value, record, State::hostname));
}

bool Url::set_port(std::string_view value) {
  if (cannot_have_credentials_or_port(record)) return false;
  // The port state fails on empty input, so removing the port is handled here.
  if (value.empty()) {
    record.port.reset();
    return true;
  }
  return accepted(parse_with_override(value, record, State::port));
}

bool Url::set_pathname(std::string_view value) {
  if (record.opaque_path) return false;
  // The path state appends to the list, so the old segments must go first.
  record.path.clear();
  return accepted(parse_with_override(value, record, State::path_start));
}

bool Url::set_search(std::string_view value) {
  if (value.empty()) {
    record.query.reset();
    return true;
  }
  if (value.front() == '?') value.remove_prefix(1);
  // The query state appends too, so it needs an empty string to start from. A value of just "?"
  // leaves an empty query, not an absent one.
  record.query = std::string();
  return accepted(parse_with_override(value, record, State::query));
}

bool Url::set_hash(std::string_view value) {
  if (value.empty()) {
    record.fragment.reset();
    return true;
  }
  if (value.front() == '#') value.remove_prefix(1);
  // As with the query, the state appends, and "#" alone leaves a fragment that is present but
  // empty.
  record.fragment = std::string();
  return accepted(parse_with_override(value, record, State::fragment));
}

}  // namespace url
