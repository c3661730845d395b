// The addresses the application itself depends on, the failure reasons that
// reach its start-up message, and the URL API setters (which the URL Pattern
// library uses to canonicalise components). The parser's breadth is covered
// by url_wpt_test.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "url/url.hpp"
#include "url/url_parser.hpp"

namespace {

struct AppAddressCase {
  const char* input;
  const char* href;
  const char* scheme;
  const char* host;  // the `host` getter
  std::optional<uint16_t> port;
  bool opaque_path;
  const char* origin;
};

TEST(UrlAppAddresses, ParseAsTheApplicationExpects) {
  const AppAddressCase cases[] = {
      // Case folding and the default port disappear in the record.
      {"https://APP.VELTRANO.AI:443/x", "https://app.veltrano.ai/x", "https", "app.veltrano.ai",
       std::nullopt, false, "https://app.veltrano.ai"},
      // A routed link: the opaque path is kept byte for byte, escapes and all.
      {"veltrano-open:https%3A%2F%2Fa.example%2F%3Fq%3D1%23f",
       "veltrano-open:https%3A%2F%2Fa.example%2F%3Fq%3D1%23f", "veltrano-open", "", std::nullopt,
       true, "null"},
      {"VELTRANO-OPEN:x", "veltrano-open:x", "veltrano-open", "", std::nullopt, true, "null"},
      {"http://[::1]:8080/", "http://[::1]:8080/", "http", "[::1]:8080", 8080, false,
       "http://[::1]:8080"},
      {"about:blank", "about:blank", "about", "", std::nullopt, true, "null"},
      {"data:,x", "data:,x", "data", "", std::nullopt, true, "null"},
      // A blob URL belongs to the origin that made it.
      {"blob:https://app.veltrano.ai/uuid", "blob:https://app.veltrano.ai/uuid", "blob", "",
       std::nullopt, true, "https://app.veltrano.ai"},
      {"blob:veltrano-open:x", "blob:veltrano-open:x", "blob", "", std::nullopt, true, "null"},
  };
  for (const AppAddressCase& c : cases) {
    SCOPED_TRACE(c.input);
    const auto u = url::Url::parse(c.input);
    ASSERT_TRUE(u.has_value()) << u.error().reason;
    EXPECT_EQ(u->href(), c.href);
    EXPECT_EQ(u->scheme(), c.scheme);
    EXPECT_EQ(u->host_port(), c.host);
    EXPECT_EQ(u->port(), c.port);
    EXPECT_EQ(u->has_opaque_path(), c.opaque_path);
    EXPECT_EQ(u->origin().serialize(), c.origin);
  }
  const auto routed = url::Url::parse("veltrano-open:https%3A%2F%2Fa.example%2F%3Fq%3D1%23f");
  ASSERT_EQ(routed->path().size(), 1u);
  EXPECT_EQ(routed->path()[0], "https%3A%2F%2Fa.example%2F%3Fq%3D1%23f");
  EXPECT_FALSE(routed->query().has_value());
  EXPECT_FALSE(routed->fragment().has_value());
}

TEST(UrlOrigin, TuplesCompareByValueAndOpaqueOriginsNeverMatch) {
  const auto app = url::Url::parse("https://app.veltrano.ai/");
  const auto blob = url::Url::parse("blob:https://app.veltrano.ai/uuid");
  const auto other_port = url::Url::parse("https://app.veltrano.ai:8443/");
  const auto about = url::Url::parse("about:blank");
  EXPECT_TRUE(app->origin() == blob->origin());
  EXPECT_FALSE(app->origin() == other_port->origin());
  EXPECT_FALSE(about->origin() == about->origin());
}

TEST(UrlFailures, CarryAShortReason) {
  // reason nullptr: a near miss that must parse.
  const struct {
    const char* input;
    const char* reason;
  } cases[] = {
      {"", "missing scheme"},
      {"app.veltrano.ai/", "missing scheme"},
      {"https://", "missing host"},
      {"https://user@/", "missing host"},
      {"https://exa mple.ai/", "invalid host"},
      {"https://1.2.3.4.5/", "invalid IPv4 address"},
      {"https://0x100000000/", "invalid IPv4 address"},
      {"https://[::1/", "invalid IPv6 address"},
      {"https://[1:2:3:4:5:6:7:8:9]/", "invalid IPv6 address"},
      {"https://a.ai:65536/", "invalid port"},
      {"https://a.ai:8o/", "invalid port"},
      {"https://\xE2\x80\x8D.ai/", "invalid domain"},  // a lone ZERO WIDTH JOINER
      // An A-label must not decode to another "xn--" label; ICU reports that
      // with the hyphen errors the URL Standard otherwise ignores.
      {"https://\xC3\xA4.xn--xn---3ra/", "invalid domain"},
      {"https://\xC3\xA4.xn--ab---3ra/", nullptr},
  };
  for (const auto& c : cases) {
    const auto u = url::Url::parse(c.input);
    if (c.reason == nullptr) {
      EXPECT_TRUE(u.has_value()) << c.input << ": " << u.error().reason;
      continue;
    }
    ASSERT_FALSE(u.has_value()) << c.input << " parsed to " << u->href();
    EXPECT_EQ(u.error().reason, c.reason) << c.input;
  }
  const auto bad_base = url::Url::parse("x", "not a url");
  ASSERT_FALSE(bad_base.has_value());
  EXPECT_EQ(bad_base.error().reason, "invalid base URL");
}

TEST(UrlInput, IllFormedUtf8IsReadAsReplacementCharacters) {
  // A browser never sees these bytes: its strings are Unicode. Reading them
  // as U+FFFD keeps one answer for one text.
  const auto u = url::Url::parse("https://a.ai/\xFF?\xC3");
  ASSERT_TRUE(u.has_value());
  EXPECT_EQ(u->href(), "https://a.ai/%EF%BF%BD?%EF%BF%BD");
  EXPECT_FALSE(url::Url::parse("https://\xFF.ai/").has_value());
}

struct SetterCase {
  const char* start;
  bool (url::Url::*setter)(std::string_view);
  const char* value;
  bool accepted;
  const char* href;
};

TEST(UrlSetters, BehaveLikeTheUrlApi) {
  using U = url::Url;
  const SetterCase cases[] = {
      {"http://a.ai:443/", &U::set_protocol, "https", true, "https://a.ai/"},
      {"http://a.ai/", &U::set_protocol, "https:ignored", true, "https://a.ai/"},
      {"http://a.ai/", &U::set_protocol, "veltrano-open", false, "http://a.ai/"},
      {"sc:x", &U::set_protocol, "https", false, "sc:x"},
      {"file:///x", &U::set_protocol, "https", false, "file:///x"},
      {"https://a.ai/", &U::set_username, "me@home", true, "https://me%40home@a.ai/"},
      {"https://a.ai/", &U::set_password, "p:w", true, "https://:p%3Aw@a.ai/"},
      {"file:///x", &U::set_username, "me", false, "file:///x"},
      {"https://x.ai/p", &U::set_host, "APP.veltrano.ai:8080", true,
       "https://app.veltrano.ai:8080/p"},
      {"https://x.ai/p", &U::set_host, "a.ai:8080stuff", true, "https://a.ai:8080/p"},
      // The host is applied before the port fails, as in browsers.
      {"https://x.ai/p", &U::set_host, "a.ai:bad", false, "https://a.ai/p"},
      {"https://x.ai/p", &U::set_host, "", false, "https://x.ai/p"},
      {"sc://x/p", &U::set_host, "", true, "sc:///p"},
      {"https://x.ai/p", &U::set_hostname, "a.ai:8080", false, "https://x.ai/p"},
      {"file://x.ai/p", &U::set_host, "LOCALHOST", true, "file:///p"},
      {"file://x.ai/p", &U::set_hostname, "", true, "file:///p"},
      {"http://me@x.ai/", &U::set_protocol, "file", false, "http://me@x.ai/"},
      {"https://x.ai/p", &U::set_hostname, "[::1]", true, "https://[::1]/p"},
      {"sc:opaque", &U::set_hostname, "a.ai", false, "sc:opaque"},
      {"https://x.ai/", &U::set_port, "8080stuff", true, "https://x.ai:8080/"},
      {"https://x.ai:8080/", &U::set_port, "443", true, "https://x.ai/"},
      {"https://x.ai:8080/", &U::set_port, "", true, "https://x.ai/"},
      {"https://x.ai:8080/", &U::set_port, "65536", false, "https://x.ai:8080/"},
      {"https://x.ai:8080/", &U::set_port, "x1", false, "https://x.ai:8080/"},
      {"file:///x", &U::set_port, "1", false, "file:///x"},
      {"https://x.ai/a", &U::set_pathname, "b c/../d?#", true, "https://x.ai/d%3F%23"},
      {"https://x.ai/a", &U::set_pathname, "\\b", true, "https://x.ai/b"},
      {"sc:opaque", &U::set_pathname, "p", false, "sc:opaque"},
      {"sc:", &U::set_pathname, "//p", false, "sc:"},
      {"sc:/a", &U::set_pathname, "//p", true, "sc:/.//p"},
      {"https://x.ai/?a#f", &U::set_search, "?q='1 2'#", true, "https://x.ai/?q=%271%202%27%23#f"},
      {"sc://x/?a", &U::set_search, "q='1'", true, "sc://x/?q='1'"},
      {"https://x.ai/?a#f", &U::set_search, "", true, "https://x.ai/#f"},
      {"https://x.ai/#f", &U::set_hash, "#a b#c", true, "https://x.ai/#a%20b#c"},
      {"https://x.ai/#f", &U::set_hash, "", true, "https://x.ai/"},
      // A space before "?" or "#" in an opaque path is escaped at parse time,
      // so dropping the query or fragment cannot leave a trailing space.
      {"sc:a ?q", &U::set_search, "", true, "sc:a%20"},
      {"sc:a #f", &U::set_hash, "", true, "sc:a%20"},
      {"https://x.ai/", &U::set_href, "not a url", false, "https://x.ai/"},
      {"https://x.ai/", &U::set_href, "about:blank", true, "about:blank"},
  };
  for (const SetterCase& c : cases) {
    auto u = url::Url::parse(c.start);
    ASSERT_TRUE(u.has_value()) << c.start;
    SCOPED_TRACE(std::string(c.start) + " <- \"" + c.value + "\"");
    EXPECT_EQ((*u.*c.setter)(c.value), c.accepted);
    EXPECT_EQ(u->href(), c.href);
    const auto reparsed = url::Url::parse(u->href());
    ASSERT_TRUE(reparsed.has_value());
    EXPECT_EQ(reparsed->href(), u->href()) << "the result must reparse to itself";
  }
}

TEST(UrlParserOverride, CanonicalisesComponentsOnAnyRecord) {
  // What the URL Pattern canonicalisers do: a bare record, one state.
  url::Url::Record opaque;
  opaque.opaque_path = true;
  EXPECT_EQ(url::parse_with_override("a b<>\x01", opaque, url::State::opaque_path),
            url::OverrideOutcome::done);
  EXPECT_EQ(opaque.path.at(0), "a b<>%01");

  url::Url::Record http;
  http.scheme = "http";
  EXPECT_EQ(url::parse_with_override("80", http, url::State::port), url::OverrideOutcome::done);
  EXPECT_FALSE(http.port.has_value());
  EXPECT_EQ(url::parse_with_override("8o", http, url::State::port), url::OverrideOutcome::done);
  EXPECT_EQ(http.port, 8);
  EXPECT_EQ(url::parse_with_override("o", http, url::State::port), url::OverrideOutcome::failed);

  url::Url::Record hostless;
  hostless.scheme = "https";
  EXPECT_EQ(url::parse_with_override("EXAMPLE.com", hostless, url::State::hostname),
            url::OverrideOutcome::done);
  ASSERT_TRUE(hostless.host.has_value());
  EXPECT_EQ(hostless.host->serialize(), "example.com");
}

}  // namespace
