/*
 * Builds one set of components from three layers, later ones winning: the caller's defaults, then
 * what the base URL lends, then the init's own members. process_init drives it; the small process
 * helpers strip separators and canonicalise, and assign stores each outcome or hands back the
 * error that ends the run. The protocol is settled before the port and pathname because their
 * canonicalisation depends on it. In pattern mode the init's text is kept as written apart from
 * stripped separators, and text taken from the base is escaped.
 */
#include "urlpattern/init_processing.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "support/expected.hpp"
#include "url/url.hpp"
#include "urlpattern/canonicalize.hpp"
#include "urlpattern/init.hpp"
#include "urlpattern/messages.hpp"
#include "urlpattern/pattern_error.hpp"
#include "urlpattern/pattern_parser.hpp"

namespace urlpattern {
namespace {

// Text taken from the base URL is literal text, so when building a pattern it
// is escaped to stay literal.
std::string base_url_string(std::string_view input, InitType type) {
  // Plain values are compared as they are, so escaping them would change their meaning; in pattern
  // mode a base path "/a+b" becomes "/a\+b".
  if (type != InitType::pattern) return std::string(input);
  return escape_pattern_string(input);
}

// In a pattern the leading slash may sit behind an escape or an opening brace, so "\/x" and "{/x}"
// count as absolute too. For a plain value only a literal first "/" does.
bool is_absolute_pathname(std::string_view input, InitType type) {
  if (input.empty()) return false;
  if (input[0] == '/') return true;
  if (type == InitType::url) return false;
  if (input.size() < 2) return false;
  return (input[0] == '\\' || input[0] == '{') && input[1] == '/';
}

// Each "process ... for init" step: strip the separator a user may have
// written ("https:", "?q", "#h"), then canonicalise unless this is a pattern.
Result<std::string> process_protocol(std::string_view value, InitType type) {
  // At most one colon goes, in both modes: "https:" becomes "https", while "https::" keeps one.
  if (!value.empty() && value.back() == ':') value.remove_suffix(1);
  if (type == InitType::pattern) return std::string(value);
  return canonicalize_protocol(value);
}

Result<std::string> process_pathname(std::string_view value, std::string_view protocol,
                                     InitType type) {
  if (type == InitType::pattern) return std::string(value);
  // With no protocol known, the pathname is treated like that of a special scheme; only a known
  // non-special protocol selects the opaque form.
  if (protocol.empty() || url::is_special_scheme(protocol)) return canonicalize_pathname(value);
  return canonicalize_opaque_pathname(value);
}

Result<std::string> process_search(std::string_view value, InitType type) {
  if (!value.empty() && value.front() == '?') value.remove_prefix(1);
  if (type == InitType::pattern) return std::string(value);
  return canonicalize_search(value);
}

Result<std::string> process_hash(std::string_view value, InitType type) {
  if (!value.empty() && value.front() == '#') value.remove_prefix(1);
  if (type == InitType::pattern) return std::string(value);
  return canonicalize_hash(value);
}

// Stores a processed component, or reports why it failed.
bool assign(std::optional<std::string>& slot, Result<std::string> value, PatternError& error) {
  // On failure the slot keeps its earlier value and only the error is written, so the caller must
  // return at once rather than use the result.
  if (!value) {
    error = value.error();
    return false;
  }
  slot = std::move(*value);
  return true;
}

}  // namespace

Result<Init> process_init(const Init& init, InitType type, const Init& defaults) {
  // A component that neither the base nor the init supplies keeps this default.
  Init result = defaults;
  result.base_url.reset();
  std::optional<url::Url> base;
  if (init.base_url) {
    auto parsed = url::Url::parse(*init.base_url);
    // The URL parser's own reason is dropped in favour of one fixed message.
    if (!parsed) return support::unexpected(PatternError{std::string(messages::invalid_base_url)});
    base = std::move(*parsed);
    // Inherit from the base only the components that come before the first
    // one the init gives itself (protocol, hostname, port, pathname, search,
    // hash in that order); username and password are never inherited by a
    // pattern.
    const bool has_protocol = init.protocol.has_value();
    // Each flag includes the one before it, so the first component given blocks all later ones. An
    // init with only a pathname inherits protocol, hostname and port, while search and hash keep
    // their defaults.
    const bool has_host = has_protocol || init.hostname.has_value();
    const bool has_port = has_host || init.port.has_value();
    const bool has_path = has_port || init.pathname.has_value();
    const bool has_search = has_path || init.search.has_value();
    const bool has_hash = has_search || init.hash.has_value();
    if (!has_protocol) result.protocol = base_url_string(base->scheme(), type);
    if (type != InitType::pattern && !has_port && !init.username) {
      result.username = base_url_string(base->username(), type);
    }
    // A username in the init also blocks the base's password, so that password is not paired with
    // another user. A password alone does not block the base's username.
    if (type != InitType::pattern && !has_port && !init.username && !init.password) {
      result.password = base_url_string(base->password(), type);
    }
    if (!has_host) result.hostname = base_url_string(base->hostname(), type);
    // A port is digits or nothing, so it needs no escaping.
    if (!has_port) result.port = base->port_string();
    if (!has_path) result.pathname = base_url_string(base->pathname(), type);
    // A base without a query still overwrites the default here, and likewise for the fragment
    // below.
    if (!has_search) result.search = base_url_string(base->record.query.value_or(""), type);
    if (!has_hash) result.hash = base_url_string(base->record.fragment.value_or(""), type);
  }
  PatternError error;
  if (init.protocol && !assign(result.protocol, process_protocol(*init.protocol, type), error)) {
    return support::unexpected(error);
  }
  if (init.username) {
    auto v = type == InitType::pattern ? Result<std::string>(*init.username)
                                       : canonicalize_username(*init.username);
    if (!assign(result.username, std::move(v), error)) return support::unexpected(error);
  }
  if (init.password) {
    auto v = type == InitType::pattern ? Result<std::string>(*init.password)
                                       : canonicalize_password(*init.password);
    if (!assign(result.password, std::move(v), error)) return support::unexpected(error);
  }
  if (init.hostname) {
    auto v = type == InitType::pattern ? Result<std::string>(*init.hostname)
                                       : canonicalize_hostname(*init.hostname);
    if (!assign(result.hostname, std::move(v), error)) return support::unexpected(error);
  }
  // Must be read after the init's own protocol is stored: it is the effective one, whether given,
  // inherited or defaulted.
  const std::string protocol = result.protocol.value_or("");
  if (init.port) {
    auto v = type == InitType::pattern ? Result<std::string>(*init.port)
                                       : canonicalize_port(*init.port, protocol);
    if (!assign(result.port, std::move(v), error)) return support::unexpected(error);
  }
  if (init.pathname) {
    std::string pathname = *init.pathname;
    // A relative pathname resolves against the base URL's directory.
    if (base && !base->has_opaque_path() && !is_absolute_pathname(pathname, type)) {
      // Escaping the base path before joining keeps its text literal while the init's part stays
      // live pattern syntax. With base path "/a/b", "c" becomes "/a/c" and an empty pathname
      // becomes "/a/".
      const std::string base_path = base_url_string(base->pathname(), type);
      const auto slash = base_path.rfind('/');
      if (slash != std::string::npos) pathname = base_path.substr(0, slash + 1) + pathname;
    }
    if (!assign(result.pathname, process_pathname(pathname, protocol, type), error)) {
      return support::unexpected(error);
    }
  }
  if (init.search && !assign(result.search, process_search(*init.search, type), error)) {
    return support::unexpected(error);
  }
  if (init.hash && !assign(result.hash, process_hash(*init.hash, type), error)) {
    return support::unexpected(error);
  }
  return result;
}

}  // namespace urlpattern
