// The basic URL parser (URL Standard 4.4) as an explicit state machine.
//
// Url::parse covers ordinary use. This header is for code that needs the
// parser's state override directly, as the URL Pattern canonicalisers do
// with their dummy URLs.
#pragma once

#include <optional>
#include <string_view>

#include "url/parse_error.hpp"
#include "url/url.hpp"

namespace url {

// The parser's states, by the standard's names.
enum class State {
  scheme_start,
  scheme,
  no_scheme,
  special_relative_or_authority,
  path_or_authority,
  relative,
  relative_slash,
  special_authority_slashes,
  special_authority_ignore_slashes,
  authority,
  host,
  hostname,
  port,
  file,
  file_slash,
  file_host,
  path_start,
  path,
  opaque_path,
  query,
  fragment,
};

// How a run with a state override ended. `refused` is the standard's plain
// "return" before anything changed: the value does not fit this URL (say a
// special scheme for a non-special URL), which is not a syntax error.
enum class OverrideOutcome { done, refused, failed };

// The basic URL parser on `url` in place, starting in `state_override`.
// Leading and trailing spaces are kept (only tabs and newlines are dropped),
// and `url` may be partly changed when the run fails, as the standard allows.
OverrideOutcome parse_with_override(std::string_view input, Url::Record& url, State state_override);

// The basic URL parser without a state override: a new record, or the reason
// it failed. `base` may be null.
Result<Url::Record> parse_record(std::string_view input, const Url::Record* base);

}  // namespace url
