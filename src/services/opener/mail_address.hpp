// What a "mailto:" address may carry to the mail program: the recipients and
// the header fields a person reads and writes, nothing else. Mail programs
// have taken other fields ("attach", "attachment", ...) as orders to attach
// local files, so a page could mail the user's files away through them.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "url/url.hpp"

namespace services::opener {

// The only header fields handed on, by their names in lower case.
inline constexpr std::array<std::string_view, 6> kMailHeaderFields = {
    "to", "cc", "bcc", "subject", "body", "in-reply-to"};

// `address` (a parsed "mailto:" address) rebuilt as "mailto:", the
// recipients, then "?" and the fields named in kMailHeaderFields, joined by
// "&", in the order written. A field's name is compared after
// percent-decoding and without regard to case and is written in lower case;
// every other field, a field without "=", and the fragment are dropped. The
// recipients and each value are percent-decoded and encoded again, so that
// none of "?", "&", "=" or "#" reaches the mail program unescaped to be read
// as the start of another field. Nothing for an address with a host or a
// hierarchical path, which names no recipient.
std::optional<std::string> rebuild_mail_address(const url::Url& address);

}  // namespace services::opener
