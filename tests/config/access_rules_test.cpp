/*
 * Pins down who may call what: the identifiers the built configuration allows, the windows and
 * origins of their grants, and what the manifests list besides. The tests read one shared
 * configuration and change nothing in it, so their order doesn't matter. Their numbers depend on
 * each other: the totals of the first test are the sums of the table in the second, and the
 * notification count returns in the manifest test. A command added or taken away therefore has to
 * be followed through all of them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/configuration.hpp"

namespace {

// Built on the first call and kept until the program ends, so the references the tests take into
// it stay valid.
const config::Configuration& configuration() {
  static const config::Configuration c = *config::build_configuration();
  return c;
}

// The bar closes the prefix, so that a service is matched by its whole name: "plugin:app|" takes
// nothing from a service whose name only begins with app. A service without grants gives an empty
// list, as the opener row below expects.
std::vector<std::string> commands_of(const config::AccessRules& rules, std::string_view service) {
  std::vector<std::string> names;
  const std::string prefix = "plugin:" + std::string(service) + "|";
  for (const auto& [id, grants] : rules.allowed) {
    if (id.starts_with(prefix)) names.push_back(id.substr(prefix.size()));
  }
  return names;
}

TEST(AccessRules, Allow109IdentifiersOf92SingleAnd17DoubleGrants) {
  const auto& rules = configuration().access_rules;
  ASSERT_EQ(rules.allowed.size(), 109u);
  std::size_t single = 0, twice = 0;
  for (const auto& [id, grants] : rules.allowed) {
    // An assertion rather than an expectation, because front() below must not be called on an
    // empty list.
    ASSERT_FALSE(grants.empty()) << id;
    for (const auto& grant : grants) {
      EXPECT_EQ(grant.window_patterns, std::vector<std::string>{"main"}) << id;
      EXPECT_TRUE(grant.webview_patterns.empty()) << id;
      EXPECT_FALSE(grant.scope.has_value()) << id;
    }
    EXPECT_EQ(grants.front().origin, config::OriginKind::local) << id;
    // Both branches check the prefix, so the tie holds in both directions: a notification command
    // has two grants, and a command with two grants belongs to notification. With 92 single and 17
    // double ones that makes 126 grants in all.
    if (grants.size() == 1) {
      ++single;
      EXPECT_FALSE(id.starts_with("plugin:notification|")) << id;
    } else {
      ++twice;
      ASSERT_EQ(grants.size(), 2u) << id;
      EXPECT_TRUE(id.starts_with("plugin:notification|")) << id;
      // Local first, then remote under the hosted address.
      EXPECT_EQ(grants[1].origin, config::OriginKind::remote) << id;
      ASSERT_NE(grants[1].url_pattern, nullptr) << id;
    }
  }
  EXPECT_EQ(single, 92u);
  EXPECT_EQ(twice, 17u);
  EXPECT_TRUE(rules.denied.empty());
  EXPECT_TRUE(rules.scopes.empty());
}

TEST(AccessRules, GrantEachServiceExactlyItsDefaultSet) {
  const auto& rules = configuration().access_rules;
  struct Row {
    const char* service;
    std::size_t count;
    std::vector<std::string> some;
  };
  // The counts are exact while the names are samples: 8 + 4 + 5 + 22 + 17 + 8 + 1 + 12 + 4 + 28 +
  // 0 = 109. An exchange of one unlisted name for another would keep the count and pass.
  const Row rows[] = {
      {"app", 8, {"name", "version", "identifier", "shell_version", "bundle_type"}},
      {"event", 4, {"emit", "emit_to", "listen", "unlisten"}},
      {"image", 5, {"from_bytes", "rgba", "size"}},
      {"menu", 22, {"set_as_windows_menu_for_nsapp", "popup", "text"}},
      {"notification", 17, {"notify", "register_action_types", "permission_state"}},
      {"path", 8, {"resolve_directory", "basename"}},
      {"resources", 1, {"close"}},
      {"tray", 12, {"set_icon_with_as_template", "set_temp_dir_path"}},
      {"webview", 4, {"get_all_webviews", "internal_toggle_devtools"}},
      {"window", 28, {"title", "scene_identifier", "monitor_from_point"}},
      {"opener", 0, {}},
  };
  std::size_t total = 0;
  for (const auto& row : rows) {
    auto names = commands_of(rules, row.service);
    EXPECT_EQ(names.size(), row.count) << row.service;
    for (const auto& name : row.some) {
      EXPECT_NE(std::find(names.begin(), names.end(), name), names.end())
          << row.service << "|" << name;
    }
    total += names.size();
  }
  EXPECT_EQ(total, 109u);  // nothing outside these services
  // The shell's own version query goes by our own name only.
  EXPECT_FALSE(rules.allowed.contains("plugin:app|engine_version"));
  // Commands that change windows or end the application exist but are not granted.
  for (const char* id : {"plugin:window|set_size", "plugin:window|close", "plugin:window|destroy",
                         "plugin:window|set_title", "plugin:window|start_dragging",
                         "plugin:app|app_hide", "plugin:app|exit", "plugin:opener|open_url"}) {
    EXPECT_FALSE(rules.allowed.contains(id)) << id;
  }
}

// A permission set in a manifest grants nothing by itself: the opener's is present here although
// no opener identifier is allowed. Permissions are also spelled differently from commands,
// allow-open-url against open_url.
TEST(AccessRules, KeepTheOpenersDefaultSetInItsManifestOnly) {
  const auto& manifests = configuration().access_rules.manifests;
  ASSERT_TRUE(manifests.contains("opener"));
  const auto& set = manifests.at("opener").permission_sets.at("default");
  EXPECT_EQ(set, (std::vector<std::string>{"allow-open-url", "allow-reveal-item-in-dir",
                                           "allow-default-urls"}));
  EXPECT_EQ(manifests.at("notification").permission_sets.at("default").size(), 17u);
  EXPECT_EQ(manifests.at("notification").permissions.front(), "allow-batch");
}

TEST(AccessRules, RemotePatternIsTheHostedAddressFollowedByAStar) {
  const auto& grants = configuration().access_rules.allowed.at("plugin:notification|notify");
  // The second grant is the remote one; the local grant in front of it is not the one that carries
  // the pattern tested here.
  const auto& pattern = *grants[1].url_pattern;
  struct Case {
    const char* address;
    bool matches;
  };
  // The star frees what follows the slash: path, query and fragment. Scheme, port and host stay
  // fixed, and a host that merely starts with the hosted one does not match.
  const Case cases[] = {
      {"https://app.veltrano.ai/", true},          {"https://app.veltrano.ai/chat/42?x=1#y", true},
      {"http://app.veltrano.ai/", false},          {"https://app.veltrano.ai:8443/", false},
      {"https://app.veltrano.ai.evil.ai/", false}, {"https://login.veltauth.io/", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pattern.test(c.address), c.matches) << c.address;
  }
}

}  // namespace
