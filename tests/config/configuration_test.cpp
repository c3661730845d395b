/*
 * Checks the record that build_configuration makes, first from the constants of the build as they
 * are, then from altered ones. A test that alters them starts from constants_of_build() and
 * replaces only the fields it is about, so the others keep their shipped values. The result holds
 * either a configuration or an error with a message and a cause, and each test asserts which of
 * the two it has before reading it.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "config/configuration.hpp"

namespace {

TEST(Configuration, CarriesTheIdentityOfTheBuild) {
  auto built = config::build_configuration();
  // The texts after the assertion are evaluated only when it fails, which is the only case in
  // which there is an error to read.
  ASSERT_TRUE(built.has_value()) << built.error().message << ": " << built.error().cause;
  const config::Configuration& c = *built;

  EXPECT_EQ(c.settings.product_name, "VELTRANO AI");
  EXPECT_EQ(c.settings.version, "1.0.1");
  EXPECT_EQ(c.settings.identifier, "ai.veltrano.app");
  EXPECT_FALSE(c.settings.main_executable_name.has_value());
  EXPECT_TRUE(c.settings.windows.empty());
  ASSERT_TRUE(c.settings.front_end_address.has_value());
  EXPECT_EQ(c.settings.front_end_address->href(), "https://app.veltrano.ai/");
  EXPECT_EQ(c.settings.front_end_address->pathname(), "/");
  EXPECT_FALSE(c.settings.content_security_policy.has_value());
  EXPECT_FALSE(c.settings.freeze_prototype);
  EXPECT_FALSE(c.settings.asset_protocol);

  // Name and version stand in the settings and again in the package record; both have to agree
  // with the build, so a new version changes both groups of expectations.
  EXPECT_EQ(c.package.name, "VELTRANO AI");
  EXPECT_EQ(c.package.version.to_string(), "1.0.1");
  EXPECT_EQ(c.package.version.major, 1u);
  EXPECT_EQ(c.package.version.minor, 0u);
  EXPECT_EQ(c.package.version.patch, 1u);
  // With no pre-release and no build part, the version's text is just its three numbers.
  EXPECT_TRUE(c.package.version.pre_release.empty());
  EXPECT_TRUE(c.package.version.build.empty());
  EXPECT_EQ(c.package.authors, "Veltrano");
  EXPECT_EQ(c.package.description, "VELTRANO AI for Mac and Windows");
  EXPECT_EQ(c.package.package_name, "veltrano-ai");
}

TEST(Configuration, EmbedsTheWindowIconAsRawPixels) {
  auto built = config::build_configuration();
  ASSERT_TRUE(built.has_value());
  const config::WindowIcon& icon = built->default_window_icon;
  EXPECT_EQ(icon.width, 32);
  EXPECT_EQ(icon.height, 32);
  // Four bytes for each pixel: 32 * 32 * 4 = 4096.
  EXPECT_EQ(icon.rgba.size(), 4096u);
  // The record refers to the embedded bytes rather than holding a copy.
  EXPECT_EQ(icon.rgba.data(), config::window_icon_rgba);
}

TEST(Configuration, BundleSectionListsTheIconsInOrder) {
  auto built = config::build_configuration();
  ASSERT_TRUE(built.has_value());
  const config::BundleSettings& bundle = built->settings.bundle;
  // Comparing whole vectors makes the order count as well as the names.
  EXPECT_EQ(bundle.icons, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                                    "icons/128x128@2x.png", "icons/icon.icns",
                                                    "icons/icon.ico"}));
  EXPECT_EQ(bundle.minimum_macos_version, "10.13");
  EXPECT_EQ(bundle.disk_image_layout.window_width, 660);
  EXPECT_EQ(bundle.disk_image_layout.window_height, 400);
  // The two icons lie evenly about the middle of the 660 wide window: 330 - 150 = 180 and 330 +
  // 150 = 480. A new width calls for new positions.
  EXPECT_EQ(bundle.disk_image_layout.application.x, 180);
  EXPECT_EQ(bundle.disk_image_layout.applications_link.x, 480);
  EXPECT_FALSE(bundle.copyright.has_value());
  EXPECT_TRUE(built->embedded_files.files.empty());
}

}  // namespace

namespace {

TEST(Configuration, ListsTheSchemesThatMayBeOpenedOutside) {
  auto built = config::build_configuration();
  ASSERT_TRUE(built.has_value());
  EXPECT_EQ(built->desktop.outside_schemes,
            (std::vector<std::string>{"https", "http", "mailto", "tel"}));
}

// The host kept in the window is the one the window loads: the parser's
// serialisation of the address, unless the build names a host of its own.
TEST(Configuration, AppHostIsTheHostOfTheAddressUnlessTheBuildNamesOne) {
  struct Case {
    const char* app_url;
    const char* app_host;
    const char* kept;
  };
  // An empty app_host means the host is taken from the address. The port is dropped, capitals are
  // lowered, a non-ASCII name turns into its xn-- form, a trailing dot stays, and an IPv6 host is
  // shortened inside its brackets. In 0x7f.1 the first part is 127 and the last fills the three
  // remaining bytes, giving 127.0.0.1.
  const Case cases[] = {
      {"https://app.veltrano.ai/", "", "app.veltrano.ai"},
      {"https://App.Veltrano.LOCALHOST:8443/", "", "app.veltrano.localhost"},
      {"https://ex\xC3\xA4mple.com/", "", "xn--exmple-cua.com"},
      {"https://app.veltrano.ai./", "", "app.veltrano.ai."},
      {"https://[0:0::1]:8443/", "", "[::1]"},
      {"https://0x7f.1/", "", "127.0.0.1"},
      {"https://app.veltrano.ai/", "chat.veltrano.ai", "chat.veltrano.ai"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.app_url);
    // Taken afresh for each case, so that no row inherits a host set by the one before.
    config::BuildConstants constants = config::constants_of_build();
    constants.app_url = c.app_url;
    constants.app_host = c.app_host;
    auto built = config::build_configuration(constants);
    ASSERT_TRUE(built.has_value()) << built.error().cause;
    EXPECT_EQ(built->desktop.navigation.app_host, c.kept);
  }
}

TEST(Configuration, CarriesTheDesktopSettingsOfTheBuild) {
  config::BuildConstants constants = config::constants_of_build();
  auto shipped = config::build_configuration(constants);
  ASSERT_TRUE(shipped.has_value());
  // The shipped title is the bare product name, the baseline for the suffix set below.
  EXPECT_EQ(shipped->desktop.window_title, "VELTRANO AI");

  const std::string_view schemes[] = {"https"};
  constants.window_title_suffix = " (demo)";
  constants.sign_in_host_suffix = ".auth.example";
  constants.opener_program = "/usr/bin/open";
  constants.opener_separator = "--";
  constants.outside_schemes = schemes;
  auto built = config::build_configuration(constants);
  ASSERT_TRUE(built.has_value());
  // The suffix is appended as it is: the blank before the bracket comes from the constant, not
  // from the code that joins them.
  EXPECT_EQ(built->desktop.window_title, "VELTRANO AI (demo)");
  EXPECT_EQ(built->desktop.navigation.sign_in_host_suffix, ".auth.example");
  EXPECT_EQ(built->desktop.opener.program, "/usr/bin/open");
  EXPECT_EQ(built->desktop.opener.separator, "--");
  // The given schemes replace the shipped list of four instead of adding to it.
  EXPECT_EQ(built->desktop.outside_schemes, std::vector<std::string>{"https"});
}

TEST(Configuration, ConstantTextsThatDoNotParseStopTheBuildOfTheRecord) {
  struct Case {
    const char* app_url;
    const char* version;
    const char* message;
  };
  // Each row spoils one constant and leaves the other valid, so the message shows which was
  // refused. Port 99999 is above 65535, the second address has no scheme, 1.0 lacks its third
  // number, and 01.0.1 has a leading zero, which semantic versioning forbids.
  const Case cases[] = {
      {"https://app.veltrano.ai:99999/", "1.0.1", "valid app url"},
      {"app.veltrano.ai", "1.0.1", "valid app url"},
      {"https://app.veltrano.ai/", "1.0", "valid package version"},
      {"https://app.veltrano.ai/", "01.0.1", "valid package version"},
  };
  for (const auto& c : cases) {
    config::BuildConstants constants = config::constants_of_build();
    constants.app_url = c.app_url;
    constants.version_text = c.version;
    auto built = config::build_configuration(constants);
    ASSERT_FALSE(built.has_value()) << c.app_url << " " << c.version;
    EXPECT_EQ(built.error().message, c.message);
    // Only the presence of a cause is required, so its wording may change without touching this
    // test, unlike the message above.
    EXPECT_FALSE(built.error().cause.empty());
  }
}

}  // namespace
