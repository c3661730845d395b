// Which texts may leave the application, and in what form.
#include "services/opener/outside_address.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using services::opener::kMaxOutsideAddressBytes;
using services::opener::outside_address;

const std::vector<std::string> kSchemes = {"https", "http", "mailto", "tel"};

struct Case {
  std::string text;
  std::optional<std::string> handed_over;  // nullopt: dropped
};

std::string padded_to(std::size_t size) {
  const std::string head = "https://outside.example/";
  return head + std::string(size - head.size(), 'a');
}

TEST(OutsideAddress, AllowedAndDroppedTargets) {
  const Case cases[] = {
      // Every normal address goes out as written: its serialisation is itself.
      {"https://outside.example/page?q=1&r=%C3%A9#top",
       "https://outside.example/page?q=1&r=%C3%A9#top"},
      {"http://outside.example/", "http://outside.example/"},
      {"mailto:someone@outside.example?subject=Hello%20there",
       "mailto:someone@outside.example?subject=Hello%20there"},
      // A mail address keeps only the fields people write (see mail_address_test).
      {"MAILTO:victim@outside.example?Subject=Hi&attach=/etc/passwd#x",
       "mailto:victim@outside.example?subject=Hi"},
      {"mailto://attacker.example/?attach=/etc/passwd", std::nullopt},
      {"tel:+15550100", "tel:+15550100"},
      {"https://user:pw@outside.example/", "https://user:pw@outside.example/"},
      // Otherwise the serialisation, never the raw text.
      {"HTTPS://Outside.Example:443/a b", "https://outside.example/a%20b"},
      {"\nhttps://outside.example/\r\n", "https://outside.example/"},
      {" \t\x01https://outside.example/\x7f\x1f ", "https://outside.example/%7F"},
      {"https://outside.ex\tam\nple/", "https://outside.example/"},
      {"https://b\xC3\xBC"
       "cher.example/",
       "https://xn--bcher-kva.example/"},
      {std::string("https://outside.example/a\0b", 27), "https://outside.example/a%00b"},
      // Local files, remote shares and everything else off the list.
      {"/home/user/Downloads/evil.desktop", std::nullopt},
      {"file:///home/user/Downloads/evil.desktop", std::nullopt},
      {"FILE:///etc/passwd", std::nullopt},
      {"smb://attacker.example/share/evil.desktop", std::nullopt},
      {"ftp://outside.example/", std::nullopt},
      {"view-source:https://outside.example/", std::nullopt},
      {"data:text/html,<p>hi</p>", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"veltrano-open:https%3A%2F%2Foutside.example%2F", std::nullopt},
      {"made-up:https://outside.example/", std::nullopt},
      // Texts that are no absolute address.
      {"", std::nullopt},
      {"outside.example", std::nullopt},
      {"//outside.example/", std::nullopt},
      {"--help", std::nullopt},
      {"https://", std::nullopt},
      {"https://exa mple/", std::nullopt},
      {"https://a^b.example/", std::nullopt},
      // The length limit, on the text and on what would be handed over.
      {padded_to(kMaxOutsideAddressBytes), padded_to(kMaxOutsideAddressBytes)},
      {padded_to(kMaxOutsideAddressBytes + 1), std::nullopt},
      {" " + padded_to(kMaxOutsideAddressBytes), std::nullopt},
      {"https://outside.example/" + std::string(kMaxOutsideAddressBytes / 3, ' ') + "x",
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text.substr(0, 80)));
    EXPECT_EQ(outside_address(c.text, kSchemes), c.handed_over);
  }
}

TEST(OutsideAddress, TheListDecides) {
  const std::vector<std::string> https_only = {"https"};
  EXPECT_EQ(outside_address("https://outside.example/", https_only), "https://outside.example/");
  EXPECT_EQ(outside_address("http://outside.example/", https_only), std::nullopt);
  EXPECT_EQ(outside_address("mailto:a@outside.example", https_only), std::nullopt);
  EXPECT_EQ(outside_address("https://outside.example/", {}), std::nullopt);
}

}  // namespace
