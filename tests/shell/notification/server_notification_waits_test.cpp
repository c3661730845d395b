#include "shell/notification/server_notification_waits.hpp"

#include "shell/notification/notification_waits.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace shell {
namespace {

using Kind = NotificationOutcome::Kind;
using Id = ServerNotificationWaits::Id;

std::vector<NotificationButton> buttons(int count) {
  std::vector<NotificationButton> out;
  for (int i = 0; i < count; ++i) {
    out.push_back({"id" + std::to_string(i), "Label " + std::to_string(i)});
  }
  return out;
}

// A table whose reports the test reads back, in order.
struct Rig {
  ServerNotificationWaits waits;
  std::vector<std::pair<Id, NotificationOutcome>> reported;

  void show(Id id, int button_count = 2) {
    waits.shown(id, buttons(button_count),
                [this, id](NotificationOutcome outcome) { reported.emplace_back(id, outcome); });
  }
};

// The server echoes keys back, and any client on the bus may send the
// signal: only the keys this table offered are answers.
TEST(ServerNotificationWaits, ActionKeysMapToAnswers) {
  struct Case {
    const char* key;
    std::optional<NotificationOutcome> expected;  // none: no answer, the wait goes on
  };
  const Case cases[] = {
      {"default", NotificationOutcome{Kind::tapped, {}}},
      {"action:0", NotificationOutcome{Kind::action, "id0"}},
      {"action:2", NotificationOutcome{Kind::action, "id2"}},
      {"action:3", std::nullopt},  // past the last button
      {"action:", std::nullopt},
      {"action:-1", std::nullopt},
      {"action:+1", std::nullopt},
      {"action:1x", std::nullopt},
      {"action: 1", std::nullopt},
      {"action:99999999999999999999", std::nullopt},  // overflows
      {"Action:0", std::nullopt},
      {"default ", std::nullopt},
      {"id0", std::nullopt},  // the page's id is not a key
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    Rig rig;
    rig.show(7, 3);
    auto answer = rig.waits.answered(7, c.key);
    ASSERT_EQ(answer.has_value(), c.expected.has_value()) << c.key;
    if (!answer) {
      EXPECT_EQ(rig.waits.size(), 1U) << c.key;
      continue;
    }
    EXPECT_EQ(rig.waits.size(), 0U) << c.key;
    EXPECT_TRUE(rig.reported.empty()) << "reported before the caller asks: " << c.key;
    answer->report();
    ASSERT_EQ(rig.reported.size(), 1U) << c.key;
    EXPECT_EQ(rig.reported[0].second.kind, c.expected->kind) << c.key;
    EXPECT_EQ(rig.reported[0].second.action_id, c.expected->action_id) << c.key;
  }
}

TEST(ServerNotificationWaits, ButtonKeysRoundTrip) {
  for (std::size_t i : {0U, 1U, 9U, 10U, 255U}) {
    EXPECT_EQ(button_index(button_key(i), i + 1), i);
    EXPECT_EQ(button_index(button_key(i), i), std::nullopt);
  }
  EXPECT_NE(button_key(0), body_action_key);
}

TEST(ServerNotificationWaits, EachWaitEndsOnce) {
  Rig rig;
  rig.show(1);
  rig.show(2);
  rig.show(3);
  rig.waits.closed(2);
  auto answer = rig.waits.answered(1, "action:1");
  ASSERT_TRUE(answer);
  answer->report();
  answer->report();  // a second report is a no-op

  // Late signals about ended or unknown notifications change nothing.
  rig.waits.closed(2);
  rig.waits.closed(1);
  rig.waits.closed(99);
  EXPECT_FALSE(rig.waits.answered(1, "default"));
  EXPECT_FALSE(rig.waits.answered(99, "default"));

  ASSERT_EQ(rig.reported.size(), 2U);
  EXPECT_EQ(rig.reported[0].first, 2U);
  EXPECT_EQ(rig.reported[0].second.kind, Kind::closed);
  EXPECT_EQ(rig.reported[1].first, 1U);
  EXPECT_EQ(rig.reported[1].second.action_id, "id1");

  // The server went away: what is left ends as closed, and only once.
  rig.waits.end_all();
  rig.waits.end_all();
  ASSERT_EQ(rig.reported.size(), 3U);
  EXPECT_EQ(rig.reported[2].first, 3U);
  EXPECT_EQ(rig.reported[2].second.kind, Kind::closed);
  EXPECT_EQ(rig.waits.size(), 0U);
}

TEST(ServerNotificationWaits, AReusedNumberEndsTheEarlierWait) {
  Rig rig;
  rig.show(5, 1);
  rig.waits.activation_token(5, "token-of-the-first");
  rig.show(5, 3);
  ASSERT_EQ(rig.reported.size(), 1U);
  EXPECT_EQ(rig.reported[0].second.kind, Kind::closed);
  EXPECT_EQ(rig.waits.size(), 1U);

  // The new wait has the new buttons and none of the old one's token.
  auto answer = rig.waits.answered(5, "action:2");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->outcome.action_id, "id2");
  EXPECT_EQ(answer->activation_token, "");
}

TEST(ServerNotificationWaits, ActivationTokenIsTheLatestWithinItsBound) {
  const std::string longest(ServerNotificationWaits::max_activation_token_bytes, 't');
  struct Case {
    const char* name;
    std::vector<std::string> sent;
    std::string kept;
  };
  const Case cases[] = {
      {"none sent", {}, ""},
      {"one", {"abc"}, "abc"},
      {"the latest of several", {"first", "second"}, "second"},
      {"at the bound", {longest}, longest},
      {"over the bound drops it", {"abc", longest + "t"}, ""},
      {"a later one counts again", {longest + "t", "xyz"}, "xyz"},
  };
  for (const auto& c : cases) {
    Rig rig;
    rig.show(3);
    for (const auto& token : c.sent) rig.waits.activation_token(3, token);
    rig.waits.activation_token(4, "for a notification nobody waits for");
    auto answer = rig.waits.answered(3, "default");
    ASSERT_TRUE(answer) << c.name;
    EXPECT_EQ(answer->activation_token, c.kept) << c.name;
  }
  // A flood of tokens for unknown numbers keeps nothing.
  Rig rig;
  for (Id id = 0; id < 10000; ++id) rig.waits.activation_token(id, longest);
  EXPECT_EQ(rig.waits.size(), 0U);
}

// A report may show another notification, which is how pages chain them:
// the table is whole again by the time a callback runs.
TEST(ServerNotificationWaits, ReportsRunOnAConsistentTable) {
  ServerNotificationWaits waits;
  std::vector<std::size_t> sizes_seen;
  auto record = [&](NotificationOutcome) { sizes_seen.push_back(waits.size()); };
  waits.shown(1, buttons(1), record);
  waits.shown(2, buttons(1), record);
  waits.shown(1, buttons(1), record);  // reuse: the first wait ends
  waits.closed(2);
  waits.end_all();
  EXPECT_EQ(sizes_seen, (std::vector<std::size_t>{2, 1, 0}));
}

// Both tables hold the newest entries up to their bound: an evicted wait
// ends without an answer (as on the other desktop), an evicted plain one is
// simply no longer clickable. Entry order decides, not the server's numbers,
// which may wrap.
TEST(ServerNotificationWaits, BothTablesKeepTheNewestUpToTheirBound) {
  constexpr std::size_t waits_bound = ServerNotificationWaits::max_waits;
  constexpr std::size_t plain_bound = ServerNotificationWaits::max_plain;
  static_assert(waits_bound == NotificationWaits::max_waits);
  struct Case {
    const char* name;
    bool plain;
    std::size_t count;
    bool descending_ids;
  };
  const Case cases[] = {
      {"waits below the bound", false, waits_bound - 1, false},
      {"waits at the bound", false, waits_bound, false},
      {"waits one past", false, waits_bound + 1, false},
      {"waits flooded", false, waits_bound * 8, false},
      {"waits, numbers falling", false, waits_bound + 5, true},
      {"plain below the bound", true, plain_bound - 1, false},
      {"plain at the bound", true, plain_bound, false},
      {"plain one past", true, plain_bound + 1, false},
      {"plain flooded", true, plain_bound * 64, false},
      {"plain, numbers falling", true, plain_bound + 5, true},
  };
  for (const auto& c : cases) {
    Rig rig;
    const std::size_t bound = c.plain ? plain_bound : waits_bound;
    auto id_of = [&](std::size_t n) {
      return static_cast<Id>(c.descending_ids ? 0xFFFFFFFFU - n : n + 1);
    };
    for (std::size_t n = 0; n < c.count; ++n) {
      if (c.plain) {
        rig.waits.shown_plain(id_of(n));
      } else {
        rig.show(id_of(n));
      }
    }
    const std::size_t evicted = c.count > bound ? c.count - bound : 0;
    EXPECT_EQ(c.plain ? rig.waits.plain_size() : rig.waits.size(), c.count - evicted) << c.name;
    if (c.plain) {
      EXPECT_TRUE(rig.reported.empty()) << c.name;
    } else {
      ASSERT_EQ(rig.reported.size(), evicted) << c.name;
      for (std::size_t n = 0; n < evicted; ++n) {
        EXPECT_EQ(rig.reported[n].first, id_of(n)) << c.name;
        EXPECT_EQ(rig.reported[n].second.kind, Kind::none) << c.name;
      }
    }
    // The newest evicted (if any) is forgotten; the oldest kept and the
    // newest still answer.
    if (evicted > 0) {
      EXPECT_FALSE(rig.waits.answered(id_of(evicted - 1), "default")) << c.name;
    }
    EXPECT_TRUE(rig.waits.answered(id_of(evicted), "default")) << c.name;
    EXPECT_TRUE(rig.waits.answered(id_of(c.count - 1), "default")) << c.name;
  }
}

// A wait's eviction report may itself show a notification: the table is
// within its bound by then, and stays so.
TEST(ServerNotificationWaits, AReportAtTheBoundMayShowAnother) {
  ServerNotificationWaits waits;
  std::vector<std::size_t> sizes_seen;
  Id next = 1;
  std::function<void(NotificationOutcome)> chain = [&](NotificationOutcome) {
    sizes_seen.push_back(waits.size());
    if (sizes_seen.size() < 3) waits.shown(next++, buttons(1), chain);
  };
  for (std::size_t n = 0; n < ServerNotificationWaits::max_waits + 1; ++n) {
    waits.shown(next++, buttons(1), chain);
  }
  EXPECT_EQ(sizes_seen, (std::vector<std::size_t>(3, ServerNotificationWaits::max_waits)));
  EXPECT_EQ(waits.size(), ServerNotificationWaits::max_waits);
}

// A plain notification answers only a click on its body, with the token
// sent for it, and reports to nobody; what the server says of it otherwise
// forgets it or leaves it be.
TEST(ServerNotificationWaits, PlainNotificationsAnswerABodyClickOnly) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, std::string>> before;  // signal, value
    const char* key;
    std::optional<std::string> token;  // none: no answer
    std::size_t still_clickable;
  };
  const std::string oversized(ServerNotificationWaits::max_activation_token_bytes + 1, 't');
  const Case cases[] = {
      {"a body click", {}, "default", "", 0},
      {"a body click with a token", {{"token", "abc"}}, "default", "abc", 0},
      {"the latest token", {{"token", "a"}, {"token", "b"}}, "default", "b", 0},
      {"an oversized token", {{"token", oversized}}, "default", "", 0},
      {"a button key it never offered", {{"token", "abc"}}, "action:0", std::nullopt, 1},
      {"another key", {}, "", std::nullopt, 1},
      {"closed first", {{"token", "abc"}, {"closed", ""}}, "default", std::nullopt, 0},
      {"the server went away", {{"end_all", ""}}, "default", std::nullopt, 0},
      {"somebody else closed", {{"closed other", ""}}, "default", "", 0},
  };
  for (const auto& c : cases) {
    Rig rig;
    rig.waits.shown_plain(9);
    rig.show(10);
    for (const auto& [signal, value] : c.before) {
      const std::string_view name = signal;
      if (name == "token") rig.waits.activation_token(9, value);
      if (name == "closed") rig.waits.closed(9);
      if (name == "closed other") rig.waits.closed(8);
      if (name == "end_all") rig.waits.end_all();
    }
    auto answer = rig.waits.answered(9, c.key);
    ASSERT_EQ(answer.has_value(), c.token.has_value()) << c.name;
    if (answer) {
      EXPECT_EQ(answer->outcome.kind, Kind::tapped) << c.name;
      EXPECT_EQ(answer->activation_token, *c.token) << c.name;
      EXPECT_FALSE(answer->on_outcome) << c.name;
      answer->report();
      // Answered once: a second click is nobody's.
      EXPECT_FALSE(rig.waits.answered(9, "default")) << c.name;
    }
    EXPECT_EQ(rig.waits.plain_size(), c.still_clickable) << c.name;
    // Only the awaited notification's reports, and only when it ended.
    for (const auto& [id, outcome] : rig.reported) EXPECT_EQ(id, 10U) << c.name;
  }
}

// The server may name a new notification with a number it used before:
// whichever kind came last holds the number.
TEST(ServerNotificationWaits, AReusedNumberChangesItsKind) {
  Rig rig;
  rig.show(4, 1);
  rig.waits.activation_token(4, "the waited one's");
  rig.waits.shown_plain(4);
  ASSERT_EQ(rig.reported.size(), 1U);
  EXPECT_EQ(rig.reported[0].second.kind, Kind::closed);
  EXPECT_EQ(rig.waits.size(), 0U);
  EXPECT_FALSE(rig.waits.answered(4, "action:0"));

  rig.show(4, 1);
  EXPECT_EQ(rig.waits.plain_size(), 0U);
  auto answer = rig.waits.answered(4, "action:0");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->activation_token, "");
  answer->report();
  ASSERT_EQ(rig.reported.size(), 2U);
  EXPECT_EQ(rig.reported[1].second.action_id, "id0");
}

}  // namespace
}  // namespace shell
