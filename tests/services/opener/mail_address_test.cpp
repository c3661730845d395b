// A "mailto:" address reaches the mail program with its recipients and the
// fields people read and write, however the page spelt the rest.
#include "services/opener/mail_address.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "url/url.hpp"

namespace {

using services::opener::rebuild_mail_address;

struct Case {
  const char* written;
  std::optional<std::string> handed_over;  // nullopt: not a mail address to hand over
};

TEST(MailAddress, OnlyHeaderFieldsPeopleWriteAreHandedOver) {
  const Case cases[] = {
      // The fields a person writes pass, in their order, names in lower case.
      {"mailto:a@outside.example", "mailto:a@outside.example"},
      {"mailto:a@outside.example,b@outside.example?cc=c@outside.example&bcc=d@outside.example",
       "mailto:a@outside.example,b@outside.example?cc=c@outside.example&bcc=d@outside.example"},
      {"mailto:?to=a@outside.example&subject=Hello%20there&body=Line%0D%0Atwo&in-reply-to=%3Cid@x%"
       "3E",
       "mailto:?to=a@outside.example&subject=Hello%20there&body=Line%0D%0Atwo&in-reply-to=%3Cid@x%"
       "3E"},
      {"mailto:a@outside.example?SUBJECT=Hi&Body=x&In-Reply-To=%3Cm@x%3E",
       "mailto:a@outside.example?subject=Hi&body=x&in-reply-to=%3Cm@x%3E"},
      {"mailto:a@outside.example?%73ubject=Hi&%53%55BJECT=Ho",
       "mailto:a@outside.example?subject=Hi&subject=Ho"},
      {"mailto:a@outside.example?subject=&body=", "mailto:a@outside.example?subject=&body="},
      // Attachment fields in every spelling are dropped.
      {"mailto:victim@outside.example?attach=/etc/passwd", "mailto:victim@outside.example"},
      {"mailto:victim@outside.example?attachment=file:///root/.ssh/id_rsa",
       "mailto:victim@outside.example"},
      {"mailto:victim@outside.example?attach=%2Fetc%2Fshadow", "mailto:victim@outside.example"},
      {"mailto:victim@outside.example?ATTACH=/etc/passwd&Attachment=/etc/passwd",
       "mailto:victim@outside.example"},
      {"mailto:victim@outside.example?%61ttach=/etc/passwd&%41TTACH=/etc/passwd",
       "mailto:victim@outside.example"},
      {"mailto:victim@outside.example?subject=Hi&attach=/etc/passwd&body=Hello",
       "mailto:victim@outside.example?subject=Hi&body=Hello"},
      {"mailto:victim@outside.example?x-attach=/a&from=boss@x&reply-to=a@x&template=/t&"
       "in-reply-to2=x&subject2=x&subjectx=x&%20subject=x&subject%20=x",
       "mailto:victim@outside.example"},
      // A second "?" is no field separator: it stays in the value, escaped.
      {"mailto:victim@outside.example?subject=Hi?attach=/etc/passwd",
       "mailto:victim@outside.example?subject=Hi%3Fattach%3D%2Fetc%2Fpasswd"},
      {"mailto:victim@outside.example??attach=/etc/passwd", "mailto:victim@outside.example"},
      {"mailto:victim@outside.example?attach=/etc/passwd?subject=Hi",
       "mailto:victim@outside.example"},
      // "&amp;" written as in HTML leaves a field named "amp;attach": dropped.
      {"mailto:victim@outside.example?subject=Hi&amp;attach=/etc/passwd",
       "mailto:victim@outside.example?subject=Hi"},
      {"mailto:victim@outside.example?subject=Hi&amp;body=x",
       "mailto:victim@outside.example?subject=Hi"},
      // Escaped separators inside a value stay escaped, so no program reads them.
      {"mailto:victim@outside.example?subject=Hi%26attach%3D%2Fetc%2Fpasswd",
       "mailto:victim@outside.example?subject=Hi%26attach%3D%2Fetc%2Fpasswd"},
      {"mailto:victim@outside.example%3Fattach%3D%2Fetc%2Fpasswd",
       "mailto:victim@outside.example%3Fattach%3D%2Fetc%2Fpasswd"},
      {"mailto:victim@outside.example?subject=%23x%",
       "mailto:victim@outside.example?subject=%23x%25"},
      // Fields without "=", empty fields and the fragment are dropped.
      {"mailto:victim@outside.example?attach&subject&&=x&", "mailto:victim@outside.example"},
      {"mailto:victim@outside.example?subject=Hi#attach=/etc/passwd",
       "mailto:victim@outside.example?subject=Hi"},
      {"mailto:victim@outside.example?", "mailto:victim@outside.example"},
      // Text the parser escaped is written in one canonical form.
      {"mailto:victim@outside.example?subject=a b\"<>",
       "mailto:victim@outside.example?subject=a%20b%22%3C%3E"},
      {"mailto:victim@outside.example?body=%e2%82%ac",
       "mailto:victim@outside.example?body=%E2%82%AC"},
      // No recipient where a host or a path would stand.
      {"mailto://attacker.example/?attach=/etc/passwd", std::nullopt},
      {"mailto:/etc/passwd", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    const auto address = url::Url::parse(c.written);
    ASSERT_TRUE(address.has_value());
    EXPECT_EQ(rebuild_mail_address(*address), c.handed_over);
  }
}

}  // namespace
