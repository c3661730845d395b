// What a page can make the notification service keep, and for how long:
// action types, listeners and the record an awaited notification holds for
// its event, each bounded where it enters.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "services/notification/action_event.hpp"
#include "services/notification/action_types.hpp"
#include "services/notification/listeners.hpp"
#include "services/notification/messages.hpp"
#include "services/notification/payload_bounds.hpp"

namespace {

using nlohmann::json;
using namespace services::notification;

// The index is appended to the repeated letter, so an action id is longer than `action_id_bytes`
// by its digits: with the default 1 the ids are "a0", "a1" and so on. The long placeholder is
// there so that a test can see whether it is kept.
NotificationActionType type(std::string id, std::size_t actions = 1,
                            std::size_t action_id_bytes = 1) {
  NotificationActionType made;
  made.id = std::move(id);
  for (std::size_t i = 0; i < actions; ++i) {
    NotificationAction action;
    action.id = std::string(action_id_bytes, 'a') + std::to_string(i);
    action.title = "Action " + std::to_string(i);
    action.input_placeholder = std::string(1000, 'p');
    made.actions.push_back(std::move(action));
  }
  return made;
}

TEST(ActionTypeBounds, IdsAndTheNumberOfTypesAreCappedAllOrNothing) {
  constexpr std::size_t most = ActionTypeRegistry::max_types;
  constexpr std::size_t id_bytes = ActionTypeRegistry::max_id_bytes;
  ActionTypeRegistry registry;
  std::vector<NotificationActionType> full;
  // Fills the registry exactly to its cap with ids "t0", "t1" and so on. The rows below reuse
  // these names when they mean a known type.
  for (std::size_t i = 0; i < most; ++i) full.push_back(type("t" + std::to_string(i)));
  ASSERT_TRUE(registry.register_types(full));
  EXPECT_EQ(registry.size(), most);

  struct Row {
    const char* name;
    std::vector<NotificationActionType> types;
    std::string explanation;  // empty: accepted
  };
  const std::string too_many = messages::too_many_action_types(most);
  // The rows run in order against the same full registry, so what an accepted row stores is still
  // there for the later ones and for the checks at the end.
  std::vector<Row> rows;
  rows.push_back({"one new id past the cap", {type("new")}, too_many});
  // Replacing a known id adds no entry, so it works at the cap.
  rows.push_back({"a known id again replaces it", {type("t0", 2)}, ""});
  // The known id comes first and would be accepted alone. Had it been stored before the new one
  // was refused, t1 would end up with three actions.
  rows.push_back({"known ids with one new: nothing kept", {type("t1", 3), type("new")}, too_many});
  // Two bytes past the bound. The id is also new to a full registry, yet the explanation is about
  // its length, so length is judged ahead of the cap.
  rows.push_back({"a type id past its bound",
                  {type("t2" + std::string(id_bytes, 'x'))},
                  messages::action_type_id_too_long(id_bytes)});
  // The helper adds the digit 0, which makes this id one byte too long; `id_bytes - 1` in the next
  // row lands exactly on the bound.
  rows.push_back({"an action id past its bound",
                  {type("t3", 1, id_bytes)},
                  messages::action_id_too_long(id_bytes)});
  rows.push_back({"an action id at its bound", {type("t3", 1, id_bytes - 1)}, ""});
  // Actions beyond the buttons a notification shows are never stored, so
  // their ids are not judged.
  auto long_tail = type("t4", max_buttons);
  NotificationAction never_shown;
  never_shown.id = std::string(id_bytes + 1, 'z');
  never_shown.title = "Never shown";
  // Appended after `max_buttons` actions, which makes it the first one to be dropped.
  long_tail.actions.push_back(std::move(never_shown));
  rows.push_back({"actions past the buttons", {long_tail}, ""});
  for (auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto kept = registry.register_types(row.types);
    EXPECT_EQ(kept ? std::string() : kept.error(), row.explanation);
    // The size must hold for refused and accepted rows alike, since the accepted ones replace
    // known types.
    EXPECT_EQ(registry.size(), most);
  }
  // Nothing of a refused call was stored: t1 keeps its single action.
  EXPECT_EQ(registry.actions_of("t1")->size(), 1u);
  // Two actions from the second row: the replacement took effect and the refusals after it left it
  // alone.
  EXPECT_EQ(registry.actions_of("t0")->size(), 2u);
  EXPECT_EQ(registry.actions_of("t4")->size(), max_buttons);
}

TEST(ActionTypeBounds, OnlyWhatAButtonShowsIsKept) {
  ActionTypeRegistry registry;
  auto many = type("many", 20000);
  // 3 << 20 is 3145728 bytes. The registry cuts a long title to the label limit instead of
  // refusing it, unlike a long id.
  many.actions[0].title = std::string(3 << 20, 't');
  ASSERT_TRUE(registry.register_types({many}));
  auto actions = registry.actions_of("many");
  ASSERT_TRUE(actions);
  ASSERT_EQ(actions->size(), max_buttons);
  EXPECT_EQ((*actions)[0].title.size(), max_button_label_bytes);
  // The kept actions are the first ones in their order, so index 15 still has the id the helper
  // gave it.
  EXPECT_EQ((*actions)[15].id, "a15");
  // The helper gave this action a placeholder of 1000 bytes; it is dropped because a button
  // doesn't show it.
  EXPECT_FALSE((*actions)[1].input_placeholder);
}

// A channel sender whose document lives as long as `alive` says.
Listener listener(std::string event, std::uint32_t channel,
                  const std::shared_ptr<std::atomic<bool>>& alive) {
  // Sending does nothing, since these tests look only at membership. The second function reports
  // whether the document still exists; it shares ownership of the flag, so the flag stays valid
  // for as long as the listener holds its sender.
  return {
      .event = std::move(event),
      .channel = channel,
      .send = shell::ChannelSender([](std::uint32_t, json) {}, [alive] { return alive->load(); })};
}

TEST(ListenerBounds, ListenersEndWithTheirDocumentAndAreCapped) {
  ListenerList list;
  auto first_document = std::make_shared<std::atomic<bool>>(true);
  auto second_document = std::make_shared<std::atomic<bool>>(true);
  for (std::uint32_t i = 0; i < ListenerList::max_listeners; ++i) {
    ASSERT_EQ(list.add(listener("actionPerformed", i, first_document)), ListenerList::Added::yes);
  }
  // Refused because all the places are held by living listeners; the same call would fit once
  // their document is gone.
  EXPECT_EQ(list.add(listener("actionPerformed", 99, first_document)),
            ListenerList::Added::list_full);
  EXPECT_TRUE(list.has("actionPerformed"));

  // The document goes: its listeners hear nothing and count for nothing.
  first_document->store(false);
  EXPECT_FALSE(list.has("actionPerformed"));
  EXPECT_TRUE(list.of("actionPerformed").empty());
  // No listener was removed by name: the flag alone takes the count from the maximum to zero.
  EXPECT_EQ(list.size(), 0u);
  // Succeeds although the list was full a moment ago, so the places of a dead document are free
  // for another one. A listener for a different event doesn't make has() true.
  ASSERT_EQ(list.add(listener("other", 1, second_document)), ListenerList::Added::yes);
  EXPECT_FALSE(list.has("actionPerformed"));
  EXPECT_EQ(list.size(), 1u);
  ASSERT_EQ(list.add(listener("actionPerformed", 2, second_document)), ListenerList::Added::yes);
  // The list now has two living listeners, but of() returns just the one for this event.
  ASSERT_EQ(list.of("actionPerformed").size(), 1u);
  EXPECT_EQ(list.of("actionPerformed")[0].channel, 2u);
}

TEST(EventRecordBounds, AWaitKeepsTheRecordAsReceivedOnlyWhileItIsSmall) {
  NotificationOptions small;
  small.id = 7;
  small.title = "t";
  small.extra = {{"k", std::string(1000, 'v')}};
  // Below the size limit the record is passed through unchanged, with `extra` and all.
  EXPECT_EQ(event_record(small), options_record(small));

  struct Row {
    const char* name;
    NotificationOptions options;
  };
  std::vector<Row> rows;
  // The oversized options all start as copies of `small`, so they carry an id, a title and a
  // modest `extra` whose fate can be checked in every row.
  NotificationOptions huge_extra = small;
  huge_extra.extra = {{"k", std::string(3'500'000, 'v')}};
  rows.push_back({"3.5 MB of extra", huge_extra});
  NotificationOptions huge_texts = small;
  huge_texts.body = std::string(3 << 20, 'b');
  huge_texts.large_body = std::string(1 << 20, 'l');
  rows.push_back({"MBs of texts", huge_texts});
  NotificationOptions many_lines = small;
  // Many short items are as heavy as one long text: 100000 times "line" is about 700000 bytes of
  // JSON, with quotes and commas.
  many_lines.inbox_lines.assign(100000, "line");
  many_lines.attachments.assign(10000, {.id = "i", .url = "u"});
  rows.push_back({"long lists", many_lines});
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const json record = event_record(row.options);
    // Measured on the serialised record, which counts keys, quotes and separators as well as the
    // values.
    EXPECT_LT(record.dump().size(), max_event_record_bytes);
    // Every key is still there; what identifies the notification is kept.
    EXPECT_EQ(record.size(), 23u);
    EXPECT_EQ(record["id"], 7);
    EXPECT_EQ(record["title"], "t");
    // `extra` is emptied in all three rows, even where it was small and the texts or lists were to
    // blame. Once a record is too large, the reduction doesn't depend on which option caused it.
    EXPECT_EQ(record["extra"], json::object());
    EXPECT_EQ(record["inboxLines"], json::array());
  }
  const json cut = event_record(huge_texts);
  // The two texts have limits of their own. They are made of single-byte letters, so the cut falls
  // exactly on the limit.
  EXPECT_EQ(cut["body"].get<std::string>().size(), max_body_bytes);
  EXPECT_EQ(cut["largeBody"].get<std::string>().size(), max_event_text_bytes);
}

}  // namespace
