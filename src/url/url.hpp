// WHATWG URL Standard: the URL record, the basic URL parser and the URL API's
// getters and setters. A standalone library: it depends on ICU (for
// domain-to-ASCII) and on nothing else of this project but support/expected.
//
// PUBLIC CONTRACT (other parts of the project code against these names; the
// implementation may add members but must keep these).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/expected.hpp"
#include "url/host.hpp"
#include "url/parse_error.hpp"

namespace url {

// An origin: either an opaque origin or a (scheme, host, port) tuple.
struct Origin {
  bool opaque = true;
  std::string scheme;            // tuple only, e.g. "https"
  Host host;                     // tuple only
  std::optional<uint16_t> port;  // tuple only; absent for the default port
  // "null" for an opaque origin, "scheme://host[:port]" for a tuple.
  std::string serialize() const;
  // Same origin: two opaque origins are never equal (we keep no identity).
  friend bool operator==(const Origin& a, const Origin& b);
};

class Url {
 public:
  // The basic URL parser, with an optional base URL.
  static Result<Url> parse(std::string_view input, const Url* base = nullptr);
  // Convenience: parses `base` first; a base that fails to parse fails.
  static Result<Url> parse(std::string_view input, std::string_view base);

  // The record's components (scheme has no colon; query/fragment without ?/#).
  const std::string& scheme() const;
  const std::string& username() const;
  const std::string& password() const;
  const std::optional<Host>& host() const;
  std::optional<uint16_t> port() const;
  bool has_opaque_path() const;
  // For an opaque path: one element, the opaque path text.
  const std::vector<std::string>& path() const;
  const std::optional<std::string>& query() const;
  const std::optional<std::string>& fragment() const;
  bool is_special() const;

  // The URL serializer; `href(true)` omits the fragment.
  std::string href(bool exclude_fragment = false) const;
  Origin origin() const;

  // The URL API's getters, as `new URL(...)` would answer them in a page.
  std::string protocol() const;   // "https:"
  std::string host_port() const;  // the `host` getter: "example.com:8080"
  std::string hostname() const;
  std::string port_string() const;
  std::string pathname() const;
  std::string search() const;  // "" or "?q"
  std::string hash() const;    // "" or "#f"

  // The URL API's setters (the basic URL parser with a state override).
  // Each returns false where the API drops the value: it does not parse, or
  // this URL cannot take it (a port on a file URL, a special scheme on a
  // non-special URL). As in browsers, a value can be partly applied before it
  // fails: set_host("a.example:bad") sets the host, then returns false.
  bool set_href(std::string_view value);
  bool set_protocol(std::string_view value);
  bool set_username(std::string_view value);
  bool set_password(std::string_view value);
  bool set_host(std::string_view value);
  bool set_hostname(std::string_view value);
  bool set_port(std::string_view value);
  bool set_pathname(std::string_view value);
  bool set_search(std::string_view value);
  bool set_hash(std::string_view value);

  friend bool operator==(const Url&, const Url&) = default;

  // Implementation detail, public so the parser's state machine can fill it.
  struct Record {
    std::string scheme;
    std::string username;
    std::string password;
    std::optional<Host> host;
    std::optional<uint16_t> port;
    std::vector<std::string> path;
    bool opaque_path = false;
    std::optional<std::string> query;
    std::optional<std::string> fragment;
    friend bool operator==(const Record&, const Record&) = default;
  };
  Record record;
};

// Default port of a special scheme ("http" -> 80), nullopt otherwise.
std::optional<uint16_t> default_port(std::string_view scheme);
bool is_special_scheme(std::string_view scheme);

}  // namespace url
