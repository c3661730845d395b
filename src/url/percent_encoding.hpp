// Percent-encoding and -decoding of the URL Standard
// (https://url.spec.whatwg.org/#percent-encoded-bytes). Each
// component of a URL escapes its own set of code points; the sets nest, each
// one a superset of the one before it in this enum (except the special-query
// set, which only adds the apostrophe to the query set).
#pragma once

#include <string>
#include <string_view>

namespace url {

enum class EncodeSet {
  c0_control,  // opaque paths, opaque hosts
  fragment,
  query,
  special_query,  // queries of special URLs
  path,
  userinfo,
  component,        // encodeURIComponent-like
  form_urlencoded,  // application/x-www-form-urlencoded
};

// Whether the byte `c` must be escaped in `set`. Every non-ASCII byte is in
// every set, which lets UTF-8 text be encoded byte by byte.
bool in_encode_set(unsigned char c, EncodeSet set);

// Appends `utf8` to `out`, escaping the bytes in `set` as %XX (upper-case
// hex). With `space_as_plus` a space becomes "+" (form encoding).
void percent_encode_append(std::string& out, std::string_view utf8, EncodeSet set,
                           bool space_as_plus = false);
std::string percent_encode(std::string_view utf8, EncodeSet set, bool space_as_plus = false);

// Turns every %XX with two hex digits into its byte; any other "%" is kept.
// The result may be ill-formed UTF-8.
std::string percent_decode(std::string_view input);

}  // namespace url
