// What a started program finds in its environment: the user's variables, no
// token it was not issued, and a fresh one under the names its protocol's
// readers look for.
#include "services/opener/launch_environment.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "shell/launch_activation.hpp"

namespace {

using services::opener::is_passable_token;
using services::opener::launch_environment;
using services::opener::max_activation_token_bytes;
using shell::ActivationProtocol;
using shell::ActivationToken;

// Runs launch_environment over one fixed parent environment and a table of tokens, and compares
// the complete resulting list, order included. The parent list mixes complete token variables,
// which must go, with near misses, which must stay. The same token is also put to
// is_passable_token, whose answer must agree with whether anything was added.
const std::vector<std::string> kUser = {
    "PATH=/usr/bin",
    "DESKTOP_STARTUP_ID=used-at-our-own-start",
    "DESKTOP_STARTUP_IDS=kept",  // another name that merely begins alike
    "XDG_ACTIVATION_TOKEN=used-too",
    "XDG_ACTIVATION_TOKEN",  // no "=": no variable
    "HOME=/root",
};

TEST(LaunchEnvironment, CarriesOnlyAFreshTokenUnderItsProtocolsNames) {
  struct Case {
    const char* name;
    std::optional<ActivationToken> token;
    std::vector<std::string> added;
  };
  // Exactly max_activation_token_bytes still passes; one byte more drops the token whole instead
  // of cutting it.
  const std::string longest(max_activation_token_bytes, 'a');
  const Case cases[] = {
      {"none", std::nullopt, {}},
      {"x11",
       ActivationToken{ActivationProtocol::x11_startup_notification, "app-1-h-b-0_TIME9"},
       {"DESKTOP_STARTUP_ID=app-1-h-b-0_TIME9"}},
      {"wayland",
       ActivationToken{ActivationProtocol::wayland_xdg_activation, "4e637e06"},
       {"DESKTOP_STARTUP_ID=4e637e06", "XDG_ACTIVATION_TOKEN=4e637e06"}},
      {"longest",
       ActivationToken{ActivationProtocol::x11_startup_notification, longest},
       {"DESKTOP_STARTUP_ID=" + longest}},
      {"too long",
       ActivationToken{ActivationProtocol::x11_startup_notification, longest + "a"},
       {}},
      {"empty", ActivationToken{ActivationProtocol::wayland_xdg_activation, ""}, {}},
      {"blank", ActivationToken{ActivationProtocol::wayland_xdg_activation, "a b"}, {}},
      {"line end", ActivationToken{ActivationProtocol::wayland_xdg_activation, "a\nPATH=/tmp"}, {}},
      {"not ASCII", ActivationToken{ActivationProtocol::wayland_xdg_activation, "t\xc3\xa9"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Entries that stay keep their relative order, since vectors compare element by element.
    std::vector<std::string> expected = {"PATH=/usr/bin", "DESKTOP_STARTUP_IDS=kept",
                                         "XDG_ACTIVATION_TOKEN", "HOME=/root"};
    // Fresh variables go at the end, after what is left of the parent's list.
    expected.insert(expected.end(), c.added.begin(), c.added.end());
    EXPECT_EQ(launch_environment(kUser, c.token), expected);
    // A row without a token is tested as the empty string, which is not passable either, so one
    // check covers all rows.
    EXPECT_EQ(is_passable_token(c.token ? c.token->value : ""), !c.added.empty());
  }
}

}  // namespace
