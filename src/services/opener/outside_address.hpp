// Which texts may leave the application: an absolute address whose scheme is
// on the build's list, handed over in its parsed, serialised form, so that
// the open service never sees a local path, a remote share, stray whitespace
// or a text it would misread.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace services::opener {

// Far below the argument size limit of any system (Linux refuses a single
// argument above 128 KiB), yet far above any address a person follows: a
// longer text is dropped rather than failing in the spawn.
inline constexpr std::size_t kMaxOutsideAddressBytes = std::size_t{32} * 1024;

// The serialisation of `text` parsed as an absolute address, when its scheme
// is one of `schemes` (lower case, without the colon) and both the text and
// the serialisation fit in kMaxOutsideAddressBytes; nothing otherwise. A
// "mailto:" address is rebuilt instead (see rebuild_mail_address).
std::optional<std::string> outside_address(std::string_view text,
                                           std::span<const std::string> schemes);

}  // namespace services::opener
