// Link routing: the page asks for an address to be opened outside the window
// by navigating to "veltrano-open:" followed by the percent-encoded address.
// The navigation policy recognises the scheme and decodes the target here.
#pragma once

#include <string>
#include <string_view>

namespace app {

inline constexpr std::string_view LINK_ROUTING_SCHEME = "veltrano-open";
inline constexpr std::string_view LINK_ROUTING_PREFIX = "veltrano-open:";

// The target of a link-routing address, given the address's serialisation:
// every leading "veltrano-open:" removed, "%XX" escapes (either case) decoded
// (a stray "%" is kept, "+" stays "+") and the bytes read as UTF-8, each
// ill-formed sequence one U+FFFD per maximal subpart. The result is always
// valid UTF-8 but may be any text: the opener decides what of it may leave
// the application.
std::string decode_routed_target(std::string_view serialization);

}  // namespace app
