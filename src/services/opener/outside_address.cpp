#include "services/opener/outside_address.hpp"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "services/opener/mail_address.hpp"
#include "url/url.hpp"

namespace services::opener {

std::optional<std::string> outside_address(std::string_view text,
                                           std::span<const std::string> schemes) {
  // Checked before parsing too, so that a huge text costs no parse.
  if (text.size() > kMaxOutsideAddressBytes) return std::nullopt;
  // No base: a bare path or any other relative text is no address here.
  const auto address = url::Url::parse(text);
  if (!address) return std::nullopt;
  if (std::find(schemes.begin(), schemes.end(), address->scheme()) == schemes.end()) {
    return std::nullopt;
  }
  // A mail address goes out with the fields people read and write only.
  std::optional<std::string> rebuilt =
      address->scheme() == "mailto" ? rebuild_mail_address(*address) : address->href();
  if (!rebuilt) return std::nullopt;
  // Percent-encoding can make the serialisation up to three times longer.
  std::string serialization = std::move(*rebuilt);
  if (serialization.size() > kMaxOutsideAddressBytes) return std::nullopt;
  return serialization;
}

}  // namespace services::opener
