/*
 * Feeds hand-built and parsed JSON to read_action_types and checks that the result is either a
 * list of action types or one exact explanation. A single bad entry turns the whole read into an
 * error, so no partial list comes out. The last test hands a successfully read list to
 * ActionTypeRegistry and looks up actions by type id, which is the order the code needs: read
 * first, register after.
 */
#include "services/notification/action_types.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>
#include <nlohmann/json_fwd.hpp>

#include "services/notification/payload_bounds.hpp"

namespace {

using nlohmann::json;
using services::notification::ActionTypeRegistry;
using services::notification::max_buttons;
using services::notification::read_action_types;

TEST(ActionTypes, MissingOrWronglyTypedKeysRefuseTheWholeList) {
  // nlohmann makes a brace list an object when all its elements are pairs that start with a
  // string, and an array otherwise. The additional braces around a type or an action therefore
  // build an array with one object in it.
  const json good = {{"id", "ok"}, {"actions", {{{"id", "a"}, {"title", "A"}}}}};
  // The second row puts a valid type ahead of one without an id, and the read still fails. A null
  // `id` is a type error, which differs from the missing field error of an absent one.
  const std::pair<json, const char*> cases[] = {
      {json::object(), "invalid type: map, expected a sequence"},
      {{good, {{"actions", json::array()}}}, "missing field `id`"},
      {{{{"id", "t"}, {"actions", {{{"title", "Reply"}}}}}}, "missing field `id`"},
      {{{{"id", "t"}, {"actions", {{{"id", "reply"}}}}}}, "missing field `title`"},
      {{{{"id", nullptr}}}, "invalid type: null, expected a string"},
      {{{{"id", 7}}}, "invalid type: integer `7`, expected a string"},
      {{{{"id", "t"}, {"actions", nullptr}}}, "invalid type: null, expected a sequence"},
      {{{{"id", "t"}, {"actions", {"reply"}}}}, "invalid type: string \"reply\", expected a map"},
      {{{{"id", "t"}, {"actions", {{{"id", "a"}, {"title", 1}}}}}},
       "invalid type: integer `1`, expected a string"},
      {{{{"id", "t"}, {"actions", {{{"id", "a"}, {"title", "A"}, {"destructive", "yes"}}}}}},
       "invalid type: string \"yes\", expected a boolean"},
      {{{{"id", "t"}, {"customDismissAction", nullptr}}}, "invalid type: null, expected a boolean"},
      {{{{"id", "t"}, {"hiddenPreviewsBodyPlaceholder", 3}}},
       "invalid type: integer `3`, expected a string"},
  };
  for (const auto& [types, explanation] : cases) {
    auto read = read_action_types(types);
    // error() is meaningful only on a failed read, so a case that reads well has to stop the test
    // here.
    ASSERT_FALSE(read) << types.dump();
    EXPECT_EQ(read.error(), explanation) << types.dump();
  }
}

TEST(ActionTypes, OptionalKeysDefaultAndUnknownKeysAreIgnored) {
  // Null passes for the two placeholder texts, whereas the boolean `customDismissAction` in the
  // test above refuses it.
  auto read = read_action_types(json::parse(R"([
    {"id": "chat", "allowInCarPlay": true, "hiddenPreviewsBodyPlaceholder": null, "colour": 1,
     "actions": [{"id": "reply", "title": "Reply", "input": true, "inputPlaceholder": null},
                 {"id": "mute", "title": "Mute"}]},
    {"id": "bare"}])"));
  ASSERT_TRUE(read) << read.error();
  ASSERT_EQ(read->size(), 2u);
  EXPECT_TRUE((*read)[0].allow_in_car_play);
  ASSERT_EQ((*read)[0].actions.size(), 2u);
  EXPECT_EQ((*read)[0].actions[1].title, "Mute");
  EXPECT_TRUE((*read)[0].actions[0].input);
  EXPECT_TRUE((*read)[1].actions.empty());
}

// A page may send any number of actions within a call; those past the
// buttons a notification can show are checked like the others, not kept.
TEST(ActionTypes, ActionsPastTheButtonsAreCheckedNotKept) {
  json actions = json::array();
  // Ten times the limit puts the last action far past the kept ones; with n buttons kept, the last
  // stored id is "a" followed by n - 1.
  for (std::size_t i = 0; i < 10 * max_buttons; ++i) {
    actions.push_back({{"id", "a" + std::to_string(i)}, {"title", "A"}});
  }
  auto read = read_action_types(json::array({{{"id", "t"}, {"actions", actions}}}));
  ASSERT_TRUE(read) << read.error();
  ASSERT_EQ((*read)[0].actions.size(), max_buttons);
  EXPECT_EQ((*read)[0].actions.back().id, "a" + std::to_string(max_buttons - 1));

  // The broken action is one that would be dropped anyway, yet it still refuses the list: checking
  // covers all actions before the cut matters.
  actions.back().erase("title");
  read = read_action_types(json::array({{{"id", "t"}, {"actions", actions}}}));
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), "missing field `title`");
}

TEST(ActionTypes, ARegistrationUnderTheSameIdReplacesTheEarlierOne) {
  ActionTypeRegistry registry;
  // Both entries arrive in one call, so the later entry wins within a list too. Its actions
  // replace the earlier ones rather than being added: two remain, not three.
  registry.register_types(*read_action_types(json::parse(R"([
    {"id": "t", "actions": [{"id": "first", "title": "First"}]},
    {"id": "t", "actions": [{"id": "second", "title": "Second"}, {"id": "third", "title": "Third"}]}
  ])")));
  auto actions = registry.actions_of("t");
  ASSERT_TRUE(actions);
  ASSERT_EQ(actions->size(), 2u);
  EXPECT_EQ((*actions)[0].id, "second");
  EXPECT_FALSE(registry.actions_of("other"));
}

}  // namespace
