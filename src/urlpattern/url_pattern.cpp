/*
 * Compiles a URL pattern into eight regular expressions, one per URL component, and matches inputs
 * against them. Both ways of construction end in the overload that takes an Init, which fills the
 * gaps with wildcards and compiles each component in an order where the protocol comes before the
 * pathname. Matching reduces a URL text or an Init to eight strings in a fixed order and requires
 * each component to match its own. The compiled state is not changed after construction and is
 * shared between copies of a pattern.
 */
#include "urlpattern/url_pattern.hpp"

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/expected.hpp"
#include "support/utf8.hpp"
#include "url/url.hpp"
#include "urlpattern/canonicalize.hpp"
#include "urlpattern/constructor_string_parser.hpp"
#include "urlpattern/init_processing.hpp"
#include "urlpattern/messages.hpp"
#include "urlpattern/pattern_parser.hpp"
#include "urlpattern/regex.hpp"

namespace urlpattern {

// One compiled component: its normalised pattern string, the expression that
// matches it and the names of that expression's groups in capture order.
struct Component {
  std::string pattern_string;
  Regex regex;
  std::vector<std::string> group_names;
  bool has_regexp_groups = false;
};

namespace {

constexpr std::array<std::string_view, 6> kSpecialSchemes = {"ftp",   "file", "http",
                                                             "https", "ws",   "wss"};

// "Compile a component": parse, generate the expression and compile it at
// once, so that an invalid custom regexp fails the construction.
Result<Component> compile_component(std::string_view input, const EncodingCallback& encode,
                                    const PatternOptions& options) {
  auto parts = parse_pattern_string(input, options, encode);
  if (!parts) return support::unexpected(parts.error());
  GeneratedRegex generated = generate_regular_expression(*parts, options);
  auto regex = Regex::compile(generated.source, options.ignore_case);
  if (!regex) return support::unexpected(regex.error());
  bool has_regexp_groups = false;
  // Only custom regexp parts count here; named groups and wildcards without one leave the flag
  // false.
  for (const Part& part : *parts) has_regexp_groups |= part.type == PartType::regexp;
  return Component{generate_pattern_string(*parts, options), std::move(*regex),
                   std::move(generated.names), has_regexp_groups};
}

// Asks whether the compiled protocol could match a special scheme, not whether its text is one:
// "http{s}?" qualifies through "http", and "*" qualifies too.
bool matches_special_scheme(const Component& protocol) {
  for (std::string_view scheme : kSpecialSchemes) {
    if (protocol.regex.test(scheme)) return true;
  }
  return false;
}

// Callback for the constructor string parser, which has only the protocol's text at that point;
// the component compiled here is thrown away after the test.
Result<bool> protocol_pattern_matches_special_scheme(std::string_view protocol_pattern) {
  auto component = compile_component(protocol_pattern, canonicalize_protocol, default_options());
  if (!component) return support::unexpected(component.error());
  return matches_special_scheme(*component);
}

// "Hostname pattern is an IPv6 address": a leading "[", possibly inside a
// group or escaped.
bool hostname_pattern_is_ipv6(std::string_view input) {
  // The tests below read input[1], and a single character cannot hold an address anyway. "[::1]",
  // "{[::1]}" and "\[::1]" all pass, ":host" does not.
  if (input.size() < 2) return false;
  if (input[0] == '[') return true;
  return (input[0] == '{' || input[0] == '\\') && input[1] == '[';
}

// Repairs the text of each field that is present and keeps absent ones absent, because an absent
// component later becomes a wildcard while an empty one matches as empty. A field added to Init
// has to be copied here too, or it is lost.
Init sanitized(const Init& init) {
  Init out;
  auto fix = [](const std::optional<std::string>& v) -> std::optional<std::string> {
    if (!v) return std::nullopt;
    return support::utf8::repair(*v);
  };
  out.protocol = fix(init.protocol);
  out.username = fix(init.username);
  out.password = fix(init.password);
  out.hostname = fix(init.hostname);
  out.port = fix(init.port);
  out.pathname = fix(init.pathname);
  out.search = fix(init.search);
  out.hash = fix(init.hash);
  out.base_url = fix(init.base_url);
  return out;
}

std::optional<ComponentResult> match_component(const Component& component,
                                               const std::string& input) {
  auto captures = component.regex.exec(input);
  if (!captures) return std::nullopt;
  ComponentResult result;
  result.input = input;
  for (std::size_t i = 0; i < component.group_names.size(); ++i) {
    // Names and captures are paired by position. A name without a capture still gets an entry,
    // holding no value, so callers find every group name of the component in the map.
    result.groups[component.group_names[i]] =
        i < captures->size() ? (*captures)[i] : std::optional<std::string>();
  }
  return result;
}

}  // namespace

struct UrlPattern::Impl {
  Component protocol, username, password, hostname, port, pathname, search, hash;

  // The order of values must be that of slots below, protocol first and hash last; both exec
  // overloads build their arrays to fit. The first component that does not match discards the
  // results gathered so far.
  std::optional<MatchResult> match(const std::array<std::string, 8>& values) const {
    MatchResult result;
    const std::array<std::pair<const Component*, ComponentResult*>, 8> slots = {{
        {&protocol, &result.protocol},
        {&username, &result.username},
        {&password, &result.password},
        {&hostname, &result.hostname},
        {&port, &result.port},
        {&pathname, &result.pathname},
        {&search, &result.search},
        {&hash, &result.hash},
    }};
    for (std::size_t i = 0; i < slots.size(); ++i) {
      auto component = match_component(*slots[i].first, values[i]);
      if (!component) return std::nullopt;
      *slots[i].second = std::move(*component);
    }
    return result;
  }
};

// Copies share one const Impl, so copying a pattern compiles nothing again. A moved-from pattern
// holds no Impl and must be assigned anew before its getters or matching are used.
UrlPattern::UrlPattern(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
UrlPattern::UrlPattern(UrlPattern&&) noexcept = default;
UrlPattern& UrlPattern::operator=(UrlPattern&&) noexcept = default;
UrlPattern::UrlPattern(const UrlPattern&) = default;
UrlPattern& UrlPattern::operator=(const UrlPattern&) = default;
UrlPattern::~UrlPattern() = default;

Result<UrlPattern> UrlPattern::create(std::string_view pattern,
                                      std::optional<std::string_view> base_url, Options options) {
  const std::string input = support::utf8::repair(pattern);
  auto init = parse_constructor_string(input, protocol_pattern_matches_special_scheme);
  if (!init) return support::unexpected(init.error());
  // A pattern such as "/books/:id" names no protocol and cannot stand without a base URL to take
  // it from.
  if (!base_url && !init->protocol) {
    return support::unexpected(PatternError{std::string(messages::base_url_required)});
  }
  // The base goes in unrepaired, since the overload called next repairs every field of the Init.
  if (base_url) init->base_url = std::string(*base_url);
  return create(*init, options);
}

Result<UrlPattern> UrlPattern::create(const Init& raw_init, Options options) {
  const Init init = sanitized(raw_init);
  // The empty Init supplies no defaults, so components that nobody specified stay unset and can be
  // told apart in the loop below.
  auto processed = process_init(init, InitType::pattern, Init{});
  if (!processed) return support::unexpected(processed.error());
  Init& p = *processed;
  for (auto* component : {&p.protocol, &p.username, &p.password, &p.hostname, &p.port, &p.pathname,
                          &p.search, &p.hash}) {
    // From here on all eight components hold a value, which the dereferences below depend on.
    if (!*component) *component = "*";
  }
  // A pattern for a special scheme that names its default port means "no
  // port", which is how such URLs are parsed.
  if (url::is_special_scheme(*p.protocol)) {
    if (auto port = url::default_port(*p.protocol); port && *p.port == std::to_string(*port)) {
      p.port = "";
    }
  }

  auto impl = std::make_shared<Impl>();
  const PatternOptions plain = default_options();
  PatternOptions plain_with_case = plain;
  // Case-insensitive matching reaches only the pathname, search and hash; the steps for the
  // protocol through the port use options without it.
  plain_with_case.ignore_case = options.ignore_case;

  // One compilation to run. The pointers refer into impl and p, which both outlive the loops that
  // use them.
  struct Step {
    Component* target;
    const std::string* input;
    EncodingCallback encode;
    PatternOptions options;
  };
  const EncodingCallback port_callback = [](std::string_view v) { return canonicalize_port(v); };
  const Step first_steps[] = {
      {&impl->protocol, &*p.protocol, canonicalize_protocol, plain},
      {&impl->username, &*p.username, canonicalize_username, plain},
      {&impl->password, &*p.password, canonicalize_password, plain},
      {&impl->hostname, &*p.hostname,
       hostname_pattern_is_ipv6(*p.hostname) ? EncodingCallback(canonicalize_ipv6_hostname)
                                             : EncodingCallback(canonicalize_hostname),
       hostname_options()},
      {&impl->port, &*p.port, port_callback, plain},
  };
  // The first failure ends the construction and the half-filled impl is dropped with it.
  for (const Step& step : first_steps) {
    auto component = compile_component(*step.input, step.encode, step.options);
    if (!component) return support::unexpected(component.error());
    *step.target = std::move(*component);
  }
  // Special-scheme paths are "/"-separated; anything else is an opaque path.
  PatternOptions path_options = plain_with_case;
  EncodingCallback path_callback = canonicalize_opaque_pathname;
  // Needs the compiled protocol, which is why the components are compiled in two rounds. An
  // omitted protocol is "*" and so takes this branch, while "data" keeps the opaque path.
  if (matches_special_scheme(impl->protocol)) {
    path_options = pathname_options();
    // The line above replaced the whole options value, so the caller's choice has to be set again.
    path_options.ignore_case = options.ignore_case;
    path_callback = canonicalize_pathname;
  }
  const Step last_steps[] = {
      {&impl->pathname, &*p.pathname, path_callback, path_options},
      {&impl->search, &*p.search, canonicalize_search, plain_with_case},
      {&impl->hash, &*p.hash, canonicalize_hash, plain_with_case},
  };
  for (const Step& step : last_steps) {
    auto component = compile_component(*step.input, step.encode, step.options);
    if (!component) return support::unexpected(component.error());
    *step.target = std::move(*component);
  }
  return UrlPattern(std::move(impl));
}

std::optional<MatchResult> UrlPattern::exec(std::string_view input,
                                            std::optional<std::string_view> base_url) const {
  std::optional<url::Url> base;
  if (base_url) {
    auto parsed = url::Url::parse(support::utf8::repair(*base_url));
    // A base that does not parse means no match, even when the input is an absolute URL.
    if (!parsed) return std::nullopt;
    base = std::move(*parsed);
  }
  auto parsed = url::Url::parse(support::utf8::repair(input), base ? &*base : nullptr);
  if (!parsed) return std::nullopt;
  const url::Url& u = *parsed;
  // An absent query or fragment is matched as the empty string, so a pattern with an empty search
  // accepts a URL without one.
  return impl_->match({u.scheme(), u.username(), u.password(), u.hostname(), u.port_string(),
                       u.pathname(), u.record.query.value_or(""), u.record.fragment.value_or("")});
}

std::optional<MatchResult> UrlPattern::exec(const Init& input) const {
  // Unlike the empty Init used at construction, this one gives each component an empty string as
  // its default, so a component missing from the input is matched as "" and not as a wildcard.
  const Init empty{"", "", "", "", "", "", "", "", std::nullopt};
  auto processed = process_init(sanitized(input), InitType::url, empty);
  if (!processed) return std::nullopt;
  const Init& p = *processed;
  return impl_->match({*p.protocol, *p.username, *p.password, *p.hostname, *p.port, *p.pathname,
                       *p.search, *p.hash});
}

bool UrlPattern::test(std::string_view input, std::optional<std::string_view> base_url) const {
  // Does the full match, groups included, and discards the result.
  return exec(input, base_url).has_value();
}
bool UrlPattern::test(const Init& input) const { return exec(input).has_value(); }

// The getters return references into the shared Impl, valid as long as some copy of the pattern
// still holds it.
const std::string& UrlPattern::protocol() const { return impl_->protocol.pattern_string; }
const std::string& UrlPattern::username() const { return impl_->username.pattern_string; }
const std::string& UrlPattern::password() const { return impl_->password.pattern_string; }
const std::string& UrlPattern::hostname() const { return impl_->hostname.pattern_string; }
const std::string& UrlPattern::port() const { return impl_->port.pattern_string; }
const std::string& UrlPattern::pathname() const { return impl_->pathname.pattern_string; }
const std::string& UrlPattern::search() const { return impl_->search.pattern_string; }
const std::string& UrlPattern::hash() const { return impl_->hash.pattern_string; }

bool UrlPattern::has_regexp_groups() const {
  for (const Component* c : {&impl_->protocol, &impl_->username, &impl_->password, &impl_->hostname,
                             &impl_->port, &impl_->pathname, &impl_->search, &impl_->hash}) {
    if (c->has_regexp_groups) return true;
  }
  return false;
}

}  // namespace urlpattern
