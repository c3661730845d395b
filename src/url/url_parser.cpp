/*
 * Turns URL text into a Record with a state machine that reads one byte at a time. run feeds step,
 * which calls the method for the current state; that method writes to the record, gathers text in
 * buffer_, picks the next state and may move the pointer to read bytes again. parse_record starts
 * at the scheme with a fresh record and an optional base, while parse_with_override starts at a
 * given state and edits an existing record in place, so what was written before a failure remains.
 * Both pass the input through prepare_input first.
 */
#include "url/url_parser.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "support/ascii.hpp"
#include "support/expected.hpp"
#include "support/utf8.hpp"
#include "url/host.hpp"
#include "url/messages.hpp"
#include "url/parse_error.hpp"
#include "url/percent_encoding.hpp"
#include "url/url.hpp"

namespace url {
namespace {

// Bytes reach the states as values from 0 to 255, so -1 cannot collide with one.
constexpr int kEof = -1;

using support::ascii::equals_ignoring_case;
using support::ascii::is_alpha;
using support::ascii::is_digit;

// https://url.spec.whatwg.org/#single-dot-path-segment: "." and its escaped spelling mean
// "this segment".
bool is_single_dot_segment(std::string_view s) {
  return s == "." || equals_ignoring_case(s, "%2e");
}

// https://url.spec.whatwg.org/#double-dot-path-segment: ".." in any mix of literal and escaped
// dots means "go up".
bool is_double_dot_segment(std::string_view s) {
  return s == ".." || equals_ignoring_case(s, ".%2e") || equals_ignoring_case(s, "%2e.") ||
         equals_ignoring_case(s, "%2e%2e");
}

// https://url.spec.whatwg.org/#windows-drive-letter: "C:" or "C|"; file URLs keep these as
// the first path segment so that ".." cannot climb above a drive.
bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}
bool is_normalized_windows_drive_letter(std::string_view s) {
  return is_windows_drive_letter(s) && s[1] == ':';
}
bool starts_with_windows_drive_letter(std::string_view s) {
  // The pair must make up a whole segment: "C:" and "C|/x" qualify, "C:x" does not.
  if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
  if (s.size() == 2) return true;
  const char c = s[2];
  return c == '/' || c == '\\' || c == '?' || c == '#';
}

bool includes_credentials(const Url::Record& url) {
  return !url.username.empty() || !url.password.empty();
}

// https://url.spec.whatwg.org/#shorten-a-urls-path
// Like removing the last segment, except that a lone drive letter of a file URL
// stays.
void shorten_path(Url::Record& url) {
  // Relies on path() having rewritten "C|" to "C:". The path {"C:"} is left alone, while {"C:",
  // "a"} loses "a". An empty path stays empty, so surplus ".." segments have no effect.
  if (url.scheme == "file" && url.path.size() == 1 &&
      is_normalized_windows_drive_letter(url.path[0])) {
    return;
  }
  if (!url.path.empty()) url.path.pop_back();
}

// Text that reaches the state machine: well-formed UTF-8, with tabs and
// newlines removed wherever they are (they are noise from copy and paste).
// Leading and trailing C0 controls and spaces go too unless a state override
// is in effect, because setters take their value as given.
std::string prepare_input(std::string_view raw, bool trim) {
  std::string scrubbed = support::utf8::repair(raw);
  std::string_view view = scrubbed;
  // The casts below matter: where char is signed, the bytes of non-ASCII text are negative and
  // would pass the test for 0x20 or less.
  if (trim) {
    while (!view.empty() && static_cast<unsigned char>(view.front()) <= 0x20) view.remove_prefix(1);
    while (!view.empty() && static_cast<unsigned char>(view.back()) <= 0x20) view.remove_suffix(1);
  }
  std::string out;
  out.reserve(view.size());
  for (char c : view) {
    if (c != '\t' && c != '\n' && c != '\r') out += c;
  }
  return out;
}

// Good for a single run, since the pointer, buffer and flags are not reset afterwards. The base
// and the record are held by pointer and reference, so both must outlive the parser, and writes go
// straight into the caller's record.
class Parser {
 public:
  Parser(std::string input, const Url::Record* base, Url::Record& url,
         std::optional<State> state_override)
      : input_(std::move(input)),
        base_(base),
        url_(url),
        override_(state_override),
        state_(state_override.value_or(State::scheme_start)),
        special_(is_special_scheme(url.scheme)) {}

  // Runs the machine. On failure `reason()` says why.
  OverrideOutcome run();
  const std::string& reason() const { return reason_; }

 private:
  // One step of the machine for the code point `c` (a byte, or kEof).
  // Returns nullopt to go on with the next code point.
  std::optional<OverrideOutcome> step(int c);

  std::optional<OverrideOutcome> scheme_start(int c);
  std::optional<OverrideOutcome> scheme(int c);
  std::optional<OverrideOutcome> no_scheme(int c);
  std::optional<OverrideOutcome> special_relative_or_authority(int c);
  std::optional<OverrideOutcome> path_or_authority(int c);
  std::optional<OverrideOutcome> relative(int c);
  std::optional<OverrideOutcome> relative_slash(int c);
  std::optional<OverrideOutcome> special_authority_slashes(int c);
  std::optional<OverrideOutcome> special_authority_ignore_slashes(int c);
  std::optional<OverrideOutcome> authority(int c);
  std::optional<OverrideOutcome> host(int c);
  std::optional<OverrideOutcome> port(int c);
  std::optional<OverrideOutcome> file(int c);
  std::optional<OverrideOutcome> file_slash(int c);
  std::optional<OverrideOutcome> file_host(int c);
  std::optional<OverrideOutcome> path_start(int c);
  std::optional<OverrideOutcome> path(int c);
  std::optional<OverrideOutcome> opaque_path(int c);
  std::optional<OverrideOutcome> query(int c);
  std::optional<OverrideOutcome> fragment(int c);

  bool special() const { return special_; }
  // Every scheme change goes through here, so special() stays a plain read.
  void set_scheme(std::string scheme) {
    url_.scheme = std::move(scheme);
    special_ = is_special_scheme(url_.scheme);
  }
  // The code points after the current one.
  std::string_view remaining() const {
    // At the end of input pointer_ + 1 lies past size(), where substr would throw, so the range is
    // checked first.
    const auto next = static_cast<size_t>(pointer_ + 1);
    return next <= input_.size() ? std::string_view(input_).substr(next) : std::string_view();
  }
  // The input from the current code point on.
  std::string_view from_pointer() const {
    const auto here = static_cast<size_t>(pointer_);
    return here <= input_.size() ? std::string_view(input_).substr(here) : std::string_view();
  }
  std::optional<OverrideOutcome> failure(std::string_view why) {
    // The text is copied, because the reason of a failed parse_host dies with the local result it
    // sits in.
    reason_ = why;
    return OverrideOutcome::failed;
  }

  const std::string input_;
  const Url::Record* const base_;
  Url::Record& url_;
  const std::optional<State> override_;
  State state_;
  bool special_;
  // Text of the component being read. A state clears it before handing over, except file_host,
  // which passes a drive letter on to path.
  std::string buffer_;
  bool at_sign_seen_ = false;
  // Set between "[" and "]", where a colon belongs to an IPv6 address and does not start the port.
  bool inside_brackets_ = false;
  // Set at the first colon of the credentials; from then on text goes to the password, even across
  // a later "@".
  bool password_token_seen_ = false;
  // Signed because stepping back from the first byte gives -1, which the increment in run turns
  // into 0 again.
  std::ptrdiff_t pointer_ = 0;
  std::string reason_;
};

OverrideOutcome Parser::run() {
  const auto size = static_cast<std::ptrdiff_t>(input_.size());
  for (;;) {
    const int c =
        pointer_ < size ? static_cast<unsigned char>(input_[static_cast<size_t>(pointer_)]) : kEof;
    if (const std::optional<OverrideOutcome> outcome = step(c)) return *outcome;
    if (pointer_ >= size) return OverrideOutcome::done;
    ++pointer_;
  }
}

std::optional<OverrideOutcome> Parser::step(int c) {
  switch (state_) {
    case State::scheme_start:
      return scheme_start(c);
    case State::scheme:
      return scheme(c);
    case State::no_scheme:
      return no_scheme(c);
    case State::special_relative_or_authority:
      return special_relative_or_authority(c);
    case State::path_or_authority:
      return path_or_authority(c);
    case State::relative:
      return relative(c);
    case State::relative_slash:
      return relative_slash(c);
    case State::special_authority_slashes:
      return special_authority_slashes(c);
    case State::special_authority_ignore_slashes:
      return special_authority_ignore_slashes(c);
    case State::authority:
      return authority(c);
    case State::host:
    case State::hostname:
      return host(c);
    case State::port:
      return port(c);
    case State::file:
      return file(c);
    case State::file_slash:
      return file_slash(c);
    case State::file_host:
      return file_host(c);
    case State::path_start:
      return path_start(c);
    case State::path:
      return path(c);
    case State::opaque_path:
      return opaque_path(c);
    case State::query:
      return query(c);
    case State::fragment:
      return fragment(c);
  }
  return failure(messages::invalid_scheme);
}

// https://url.spec.whatwg.org/#scheme-start-state
// A scheme begins with a letter; anything else means the input is relative to
// the base.
std::optional<OverrideOutcome> Parser::scheme_start(int c) {
  if (is_alpha(c)) {
    buffer_ += static_cast<char>(support::ascii::to_lower(c));
    state_ = State::scheme;
  } else if (!override_) {
    state_ = State::no_scheme;
    // Stepping back cancels the increment in run, so the next state sees this same character. The
    // other states use the same idiom.
    --pointer_;
  } else {
    return failure(messages::invalid_scheme);
  }
  return std::nullopt;
}

// https://url.spec.whatwg.org/#scheme-state
std::optional<OverrideOutcome> Parser::scheme(int c) {
  if (is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.') {
    buffer_ += static_cast<char>(support::ascii::to_lower(c));
    return std::nullopt;
  }
  if (c == ':') {
    if (override_) {
      // A scheme change may not cross between special and non-special
      // schemes, nor give a file URL credentials, a port or lose its host.
      if (is_special_scheme(url_.scheme) != is_special_scheme(buffer_))
        return OverrideOutcome::refused;
      if ((includes_credentials(url_) || url_.port) && buffer_ == "file") {
        return OverrideOutcome::refused;
      }
      if (url_.scheme == "file" && url_.host && url_.host->kind == HostKind::empty) {
        return OverrideOutcome::refused;
      }
    }
    set_scheme(buffer_);
    if (override_) {
      if (url_.port && url_.port == default_port(url_.scheme)) url_.port.reset();
      return OverrideOutcome::done;
    }
    buffer_.clear();
    if (url_.scheme == "file") {
      state_ = State::file;
    } else if (special() && base_ != nullptr && base_->scheme == url_.scheme) {
      state_ = State::special_relative_or_authority;
    } else if (special()) {
      state_ = State::special_authority_slashes;
    } else if (remaining().starts_with('/')) {
      state_ = State::path_or_authority;
      ++pointer_;
    } else {
      url_.opaque_path = true;
      url_.path.assign(1, std::string());
      state_ = State::opaque_path;
    }
    return std::nullopt;
  }
  if (!override_) {
    // Not a scheme after all ("a/b" or "::"): start over as a relative URL.
    buffer_.clear();
    state_ = State::no_scheme;
    pointer_ = -1;
    return std::nullopt;
  }
  return failure(messages::invalid_scheme);
}

// https://url.spec.whatwg.org/#no-scheme-state
// Only a base URL can supply the scheme.
std::optional<OverrideOutcome> Parser::no_scheme(int c) {
  // An opaque path has no segments to resolve against, so such a base accepts only a fragment:
  // "#f" against "mailto:x" gives "mailto:x#f".
  if (base_ == nullptr || (base_->opaque_path && c != '#')) {
    return failure(messages::missing_scheme);
  }
  if (base_->opaque_path && c == '#') {
    set_scheme(base_->scheme);
    url_.path = base_->path;
    url_.opaque_path = true;
    url_.query = base_->query;
    url_.fragment = std::string();
    state_ = State::fragment;
  } else if (base_->scheme != "file") {
    state_ = State::relative;
    --pointer_;
  } else {
    state_ = State::file;
    --pointer_;
  }
  return std::nullopt;
}

// https://url.spec.whatwg.org/#special-relative-or-authority-state
// "http:/x" against an http base is relative, "http://x" is not.
std::optional<OverrideOutcome> Parser::special_relative_or_authority(int c) {
  if (c == '/' && remaining().starts_with('/')) {
    state_ = State::special_authority_ignore_slashes;
    ++pointer_;
  } else {
    state_ = State::relative;
    --pointer_;
  }
  return std::nullopt;
}

// https://url.spec.whatwg.org/#path-or-authority-state
std::optional<OverrideOutcome> Parser::path_or_authority(int c) {
  if (c == '/') {
    state_ = State::authority;
  } else {
    state_ = State::path;
    --pointer_;
  }
  return std::nullopt;
}

// https://url.spec.whatwg.org/#relative-state
// Inherit from the base as much as the input leaves out.
std::optional<OverrideOutcome> Parser::relative(int c) {
  // base_ is not null here: no_scheme and scheme both test it before choosing a state that leads
  // to this one.
  set_scheme(base_->scheme);
  if (c == '/' || (special() && c == '\\')) {
    state_ = State::relative_slash;
    return std::nullopt;
  }
  url_.username = base_->username;
  url_.password = base_->password;
  url_.host = base_->host;
  url_.port = base_->port;
  url_.path = base_->path;
  url_.opaque_path = base_->opaque_path;
  url_.query = base_->query;
  if (c == '?') {
    url_.query = std::string();
    state_ = State::query;
  } else if (c == '#') {
    url_.fragment = std::string();
    state_ = State::fragment;
  } else if (c != kEof) {
    url_.query.reset();
    shorten_path(url_);
    state_ = State::path;
    --pointer_;
  }
  return std::nullopt;
}

// https://url.spec.whatwg.org/#relative-slash-state
std::optional<OverrideOutcome> Parser::relative_slash(int c) {
  if (special() && (c == '/' || c == '\\')) {
    state_ = State::special_authority_ignore_slashes;
  } else if (c == '/') {
    state_ = State::authority;
  } else {
    // The path and query are not copied, because input such as "/x" replaces both from the root.
    url_.username = base_->username;
    url_.password = base_->password;
    url_.host = base_->host;
    url_.port = base_->port;
    state_ = State::path;
    --pointer_;
  }
  return std::nullopt;
}

// https://url.spec.whatwg.org/#special-authority-slashes-state
// Special URLs tolerate missing slashes.
std::optional<OverrideOutcome> Parser::special_authority_slashes(int c) {
  if (c == '/' && remaining().starts_with('/')) {
    ++pointer_;
  } else {
    --pointer_;
  }
  state_ = State::special_authority_ignore_slashes;
  return std::nullopt;
}

// https://url.spec.whatwg.org/#special-authority-ignore-slashes-state
// And special URLs tolerate surplus slashes.
std::optional<OverrideOutcome> Parser::special_authority_ignore_slashes(int c) {
  if (c != '/' && c != '\\') {
    state_ = State::authority;
    --pointer_;
  }
  return std::nullopt;
}

// https://url.spec.whatwg.org/#authority-state
// Collects "user:pass@" up to the last "@" before the host; earlier "@"s belong
// to the credentials.
std::optional<OverrideOutcome> Parser::authority(int c) {
  if (c == '@') {
    // The earlier "@" was part of the credentials and is put back escaped: "a@b@h" gives the
    // username "a%40b". "%" is outside the userinfo set, so the loop does not escape it a second
    // time.
    if (at_sign_seen_) buffer_.insert(0, "%40");
    at_sign_seen_ = true;
    for (char code_unit : buffer_) {
      // Only the first colon splits; "u:p:q@h" gives the password "p%3Aq".
      if (code_unit == ':' && !password_token_seen_) {
        password_token_seen_ = true;
        continue;
      }
      std::string& target = password_token_seen_ ? url_.password : url_.username;
      percent_encode_append(target, std::string_view(&code_unit, 1), EncodeSet::userinfo);
    }
    buffer_.clear();
  } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\')) {
    if (at_sign_seen_ && buffer_.empty()) return failure(messages::missing_host);
    pointer_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
    buffer_.clear();
    state_ = State::host;
  } else {
    buffer_ += static_cast<char>(c);
  }
  return std::nullopt;
}

// https://url.spec.whatwg.org/#host-state
// https://url.spec.whatwg.org/#hostname-state
// One routine for both: they differ only in what a state override allows.
std::optional<OverrideOutcome> Parser::host(int c) {
  // On a file URL the host setters follow the file rules, which know no port, so file_host reads
  // this character again.
  if (override_ && url_.scheme == "file") {
    --pointer_;
    state_ = State::file_host;
  } else if (c == ':' && !inside_brackets_) {
    if (buffer_.empty()) return failure(messages::missing_host);
    // Tested before anything is stored, so the hostname setter leaves the old host in place when
    // given "h:81".
    if (override_ && *override_ == State::hostname) return failure(messages::invalid_host);
    Result<Host> parsed = parse_host(buffer_, !special());
    if (!parsed) return failure(parsed.error().reason);
    url_.host = std::move(*parsed);
    buffer_.clear();
    // Under a host override the run goes on, so the port is set as well, and a bad port fails with
    // the new host already stored.
    state_ = State::port;
  } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\')) {
    --pointer_;
    if (special() && buffer_.empty()) return failure(messages::missing_host);
    // Emptying the host would leave credentials or a port with nothing to attach to.
    if (override_ && buffer_.empty() && (includes_credentials(url_) || url_.port)) {
      return OverrideOutcome::refused;
    }
    Result<Host> parsed = parse_host(buffer_, !special());
    if (!parsed) return failure(parsed.error().reason);
    url_.host = std::move(*parsed);
    buffer_.clear();
    state_ = State::path_start;
    if (override_) return OverrideOutcome::done;
  } else {
    if (c == '[') inside_brackets_ = true;
    if (c == ']') inside_brackets_ = false;
    buffer_ += static_cast<char>(c);
  }
  return std::nullopt;
}

// https://url.spec.whatwg.org/#port-state
// With a state override, trailing junk after the digits is ignored ("8080stuff"
// sets 8080), as the URL API does.
std::optional<OverrideOutcome> Parser::port(int c) {
  if (is_digit(c)) {
    buffer_ += static_cast<char>(c);
    return std::nullopt;
  }
  if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\') || override_) {
    if (!buffer_.empty()) {
      uint32_t value = 0;
      for (char digit : buffer_) {
        value = value * 10 + static_cast<uint32_t>(digit - '0');
        // Checking after each digit keeps value at or below 65535 * 10 + 9 = 655359, so uint32_t
        // cannot overflow however many digits follow. Leading zeros add nothing: "0080" is 80.
        if (value > 65535) return failure(messages::invalid_port);
      }
      const auto port_number = static_cast<uint16_t>(value);
      if (port_number == default_port(url_.scheme)) {
        url_.port.reset();
      } else {
        url_.port = port_number;
      }
      buffer_.clear();
      if (override_) return OverrideOutcome::done;
    }
    if (override_) return failure(messages::invalid_port);
    state_ = State::path_start;
    --pointer_;
    return std::nullopt;
  }
  return failure(messages::invalid_port);
}

// https://url.spec.whatwg.org/#file-state
std::optional<OverrideOutcome> Parser::file(int c) {
  set_scheme("file");
  // A file URL has a host even when none is written: present but of kind empty, so that href still
  // writes the "//".
  url_.host = Host{};
  if (c == '/' || c == '\\') {
    state_ = State::file_slash;
  } else if (base_ != nullptr && base_->scheme == "file") {
    url_.host = base_->host;
    url_.path = base_->path;
    url_.query = base_->query;
    if (c == '?') {
      url_.query = std::string();
      state_ = State::query;
    } else if (c == '#') {
      url_.fragment = std::string();
      state_ = State::fragment;
    } else if (c != kEof) {
      url_.query.reset();
      // Text that starts with a drive letter, such as "D|/x", replaces the whole base path; other
      // text replaces only what shorten_path removes.
      if (!starts_with_windows_drive_letter(from_pointer())) {
        shorten_path(url_);
      } else {
        url_.path.clear();
      }
      state_ = State::path;
      --pointer_;
    }
  } else {
    state_ = State::path;
    --pointer_;
  }
  return std::nullopt;
}

// https://url.spec.whatwg.org/#file-slash-state
std::optional<OverrideOutcome> Parser::file_slash(int c) {
  if (c == '/' || c == '\\') {
    state_ = State::file_host;
    return std::nullopt;
  }
  if (base_ != nullptr && base_->scheme == "file") {
    // A single slash keeps the host of the base; only a second one introduces a new host.
    url_.host = base_->host;
    // "/x" against "file:///C:/y" stays on drive C.
    if (!starts_with_windows_drive_letter(from_pointer()) && !base_->path.empty() &&
        is_normalized_windows_drive_letter(base_->path[0])) {
      url_.path.push_back(base_->path[0]);
    }
  }
  state_ = State::path;
  --pointer_;
  return std::nullopt;
}

// https://url.spec.whatwg.org/#file-host-state
// "file://C:/x" names a drive, not a host: the buffer then flows on into the
// path state.
std::optional<OverrideOutcome> Parser::file_host(int c) {
  if (c != kEof && c != '/' && c != '\\' && c != '?' && c != '#') {
    buffer_ += static_cast<char>(c);
    return std::nullopt;
  }
  --pointer_;
  // buffer_ must stay filled here: path then meets the delimiter and stores "C:" as the first
  // segment. Under an override the text is read as a host, never as a drive.
  if (!override_ && is_windows_drive_letter(buffer_)) {
    state_ = State::path;
  } else if (buffer_.empty()) {
    url_.host = Host{};
    if (override_) return OverrideOutcome::done;
    state_ = State::path_start;
  } else {
    Result<Host> parsed = parse_host(buffer_, !special());
    if (!parsed) return failure(parsed.error().reason);
    if (parsed->kind == HostKind::domain && parsed->text == "localhost") *parsed = Host{};
    url_.host = std::move(*parsed);
    if (override_) return OverrideOutcome::done;
    buffer_.clear();
    state_ = State::path_start;
  }
  return std::nullopt;
}

// https://url.spec.whatwg.org/#path-start-state
std::optional<OverrideOutcome> Parser::path_start(int c) {
  if (special()) {
    state_ = State::path;
    if (c != '/' && c != '\\') --pointer_;
  } else if (!override_ && c == '?') {
    url_.query = std::string();
    state_ = State::query;
  } else if (!override_ && c == '#') {
    url_.fragment = std::string();
    state_ = State::fragment;
  } else if (c != kEof) {
    state_ = State::path;
    if (c != '/') --pointer_;
  } else if (override_ && !url_.host) {
    url_.path.emplace_back();
  }
  return std::nullopt;
}

// https://url.spec.whatwg.org/#path-state
// One segment at a time, resolving "." and "..".
std::optional<OverrideOutcome> Parser::path(int c) {
  const bool slash = c == '/' || (special() && c == '\\');
  // Under an override "?" and "#" are ordinary text, which the path set escapes to %3F and %23.
  if (c == kEof || slash || (!override_ && (c == '?' || c == '#'))) {
    // Segments are compared after encoding. "%" is not in the path set, so "%2e" arrives here
    // unchanged and is recognized.
    if (is_double_dot_segment(buffer_)) {
      shorten_path(url_);
      // A final ".." names a directory, so an empty segment keeps the trailing slash: "/a/b/.."
      // becomes {"a", ""}, which is "/a/".
      if (!slash) url_.path.emplace_back();
    } else if (is_single_dot_segment(buffer_)) {
      if (!slash) url_.path.emplace_back();
    } else {
      if (url_.scheme == "file" && url_.path.empty() && is_windows_drive_letter(buffer_)) {
        // Only a first segment can be a drive. Writing "C|" as "C:" is what lets shorten_path
        // recognize it later.
        buffer_[1] = ':';
      }
      url_.path.push_back(buffer_);
    }
    buffer_.clear();
    if (c == '?') {
      url_.query = std::string();
      state_ = State::query;
    } else if (c == '#') {
      url_.fragment = std::string();
      state_ = State::fragment;
    }
  } else {
    const char code_unit = static_cast<char>(c);
    // Single bytes are enough: each non-ASCII byte is escaped on its own, so splitting a UTF-8
    // sequence changes nothing.
    percent_encode_append(buffer_, std::string_view(&code_unit, 1), EncodeSet::path);
  }
  return std::nullopt;
}

// https://url.spec.whatwg.org/#cannot-be-a-base-url-path-state
// A space right before "?" or "#" is escaped so that dropping the query or
// fragment later cannot leave a trailing space, which a reparse would strip.
std::optional<OverrideOutcome> Parser::opaque_path(int c) {
  if (url_.path.empty()) url_.path.emplace_back();
  if (c == '?') {
    url_.query = std::string();
    state_ = State::query;
  } else if (c == '#') {
    url_.fragment = std::string();
    state_ = State::fragment;
  } else if (c == ' ') {
    const std::string_view rest = remaining();
    // Looks just one character ahead, so of several spaces only the last is escaped: two spaces
    // before "?" become " %20".
    url_.path[0] += (rest.starts_with('?') || rest.starts_with('#')) ? "%20" : " ";
  } else if (c != kEof) {
    const char code_unit = static_cast<char>(c);
    percent_encode_append(url_.path[0], std::string_view(&code_unit, 1), EncodeSet::c0_control);
  }
  return std::nullopt;
}

// https://url.spec.whatwg.org/#query-state
// (UTF-8 only: this library has no legacy encodings).
std::optional<OverrideOutcome> Parser::query(int c) {
  if ((!override_ && c == '#') || c == kEof) {
    if (!url_.query) url_.query = std::string();
    // The query was set to an empty string on the way into this state, so appending yields just
    // the new text.
    percent_encode_append(*url_.query, buffer_,
                          special() ? EncodeSet::special_query : EncodeSet::query);
    buffer_.clear();
    if (c == '#') {
      url_.fragment = std::string();
      state_ = State::fragment;
    }
  } else if (c != kEof) {
    buffer_ += static_cast<char>(c);
  }
  return std::nullopt;
}

// https://url.spec.whatwg.org/#fragment-state
std::optional<OverrideOutcome> Parser::fragment(int c) {
  if (c != kEof) {
    if (!url_.fragment) url_.fragment = std::string();
    const char code_unit = static_cast<char>(c);
    // A further "#" is not in the fragment set and stays literal: "#a#b" stores "a#b".
    percent_encode_append(*url_.fragment, std::string_view(&code_unit, 1), EncodeSet::fragment);
  }
  return std::nullopt;
}

}  // namespace

// There is no base and no trimming, so spaces around a setter's value count as part of it. The
// record changes while the run proceeds; a caller that needs all or nothing must work on a copy.
OverrideOutcome parse_with_override(std::string_view input, Url::Record& url,
                                    State state_override) {
  Parser parser(prepare_input(input, false), nullptr, url, state_override);
  return parser.run();
}

Result<Url::Record> parse_record(std::string_view input, const Url::Record* base) {
  Url::Record url;
  Parser parser(prepare_input(input, true), base, url, std::nullopt);
  // A plain parse ends in done or failed, since refused is returned only under an override. On
  // failure the half-filled record is dropped.
  if (parser.run() == OverrideOutcome::failed) {
    return support::unexpected(ParseError{parser.reason()});
  }
  return url;
}

}  // namespace url
