// UTF-8 hygiene for the parser. The URL Standard works on Unicode scalar
// values; callers hand us bytes. Making the bytes well-formed first lets every
// later step work byte by byte and keeps results identical to what a browser
// sees for the same text.
#pragma once

#include <string>
#include <string_view>

namespace url::utf8 {

// True when `bytes` is well-formed UTF-8 (no surrogates, no overlongs).
bool is_valid(std::string_view bytes);

// `bytes` with every ill-formed sequence replaced by U+FFFD, one per maximal
// subpart, as the Encoding Standard's UTF-8 decoder does.
std::string scrub(std::string_view bytes);

}  // namespace url::utf8
