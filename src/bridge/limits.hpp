// Bounds on what a page may send with one command. Checked on the raw text
// before any JSON value is built from it, so that nothing recursive ever
// runs on a value deeper than the depth bound.
#pragma once

#include <cstddef>

namespace bridge::limits {

// Nesting of arrays and objects in a command's arguments. The commands take
// records a few levels deep; 64 leaves room for the page's own payloads
// while keeping every later copy, dump and comparison shallow.
inline constexpr std::size_t max_argument_depth = 64;
// Bytes of a command's arguments as JSON text (4 MiB).
inline constexpr std::size_t max_argument_bytes = std::size_t{4} << 20;

// Bytes of a command identifier. The longest the rules name is under 50;
// a longer one is refused with one text on every transport, before it is
// decoded or quoted in any other refusal.
inline constexpr std::size_t max_identifier_bytes = 1024;

// The message transport's envelope: a head line of short texts (identifier,
// origin, key, call id), a line break, then the arguments text as it is, so
// that the envelope is never more than this much larger than its arguments.
inline constexpr std::size_t max_envelope_head_bytes = std::size_t{64} << 10;
inline constexpr std::size_t max_envelope_bytes = max_envelope_head_bytes + 1 + max_argument_bytes;

}  // namespace bridge::limits
