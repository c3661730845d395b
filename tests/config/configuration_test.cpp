#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/configuration.hpp"

namespace {

TEST(Configuration, CarriesTheIdentityOfTheBuild) {
  auto built = config::build_configuration();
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

  EXPECT_EQ(c.package.name, "VELTRANO AI");
  EXPECT_EQ(c.package.version.to_string(), "1.0.1");
  EXPECT_EQ(c.package.version.major, 1u);
  EXPECT_EQ(c.package.version.minor, 0u);
  EXPECT_EQ(c.package.version.patch, 1u);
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
  EXPECT_EQ(icon.rgba.size(), 4096u);
  // The record refers to the embedded bytes rather than holding a copy.
  EXPECT_EQ(icon.rgba.data(), config::window_icon_rgba);
}

TEST(Configuration, BundleSectionListsTheIconsInOrder) {
  auto built = config::build_configuration();
  ASSERT_TRUE(built.has_value());
  const config::BundleSettings& bundle = built->settings.bundle;
  EXPECT_EQ(bundle.icons, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                                    "icons/128x128@2x.png", "icons/icon.icns",
                                                    "icons/icon.ico"}));
  EXPECT_EQ(bundle.minimum_macos_version, "10.13");
  EXPECT_EQ(bundle.disk_image_layout.window_width, 660);
  EXPECT_EQ(bundle.disk_image_layout.window_height, 400);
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
  EXPECT_EQ(built->settings.outside_schemes,
            (std::vector<std::string>{"https", "http", "mailto", "tel"}));
}

TEST(Configuration, ConstantTextsThatDoNotParseStopTheBuildOfTheRecord) {
  struct Case {
    const char* app_url;
    const char* version;
    const char* message;
  };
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
    EXPECT_FALSE(built.error().cause.empty());
  }
}

}  // namespace
