/*
 * Checks the status, body and headers that the transport gives a page, without a web view or a
 * service. Outcomes known from the request alone are answered directly, and a finished call is
 * turned into either a direct answer or an envelope.
 */
#include "shell/session/bridge_transport.hpp"

#include <gtest/gtest.h>

#include "bridge/bridge_script.hpp"

namespace shell::transport {
namespace {

TEST(SchemeAnswers, EveryOutcomeButACallIsAnsweredWithoutAService) {
  struct Row {
    bridge::RequestOutcome outcome;
    int status;
    const char* body;
  } rows[] = {
      {bridge::request::Preflight{}, status_no_content, ""},
      {bridge::request::WrongMethod{}, status_wrong_method,
       "\"the bridge takes POST requests from its web views\""},
      // Finished at once with the status that the page script leaves
      // unsettled, with nothing in it.
      {bridge::request::Unanswered{}, static_cast<int>(bridge::unanswered_status), ""},
      {bridge::request::Refused{"not \"allowed\""}, status_refused, R"("not \"allowed\"")"},
  };
  for (const auto& row : rows) {
    // An empty result means the call must go to a service, which is the case for Admitted alone.
    auto got = answer_without_call(row.outcome);
    ASSERT_TRUE(got) << row.body;
    EXPECT_EQ(got->status, row.status) << row.body;
    EXPECT_EQ(got->body, row.body);
  }
  EXPECT_FALSE(answer_without_call(bridge::request::Admitted{}));
}

TEST(Answers, EnvelopesAndHeaders) {
  // The JSON library sorts object keys, so "error" comes before "ok" whatever order they were set
  // in.
  EXPECT_EQ(reply_envelope(true, 1), R"({"ok":true,"value":1})");
  EXPECT_EQ(reply_envelope(false, "no"), R"({"error":"no","ok":false})");
  EXPECT_EQ(call_answer(true, 1).status, status_ok);
  EXPECT_EQ(call_answer(false, "no").status, status_refused);
  EXPECT_EQ(call_answer(false, "no").body, "\"no\"");
  // Invalid UTF-8 in a page's text never breaks the answer.
  EXPECT_EQ(answer_body(std::string("a\xFF")), "\"a\xEF\xBF\xBD\"");
  // The stray byte FF is replaced by U+FFFD, which is EF BF BD in UTF-8.
  EXPECT_EQ(reply_envelope(false, std::string("a\xFF")),
            "{\"error\":\"a\xEF\xBF\xBD\",\"ok\":false}");
  bool cors = false;
  for (const auto& [name, value] : answer_headers()) cors |= name == "Access-Control-Allow-Origin";
  EXPECT_TRUE(cors);
}

}  // namespace
}  // namespace shell::transport
