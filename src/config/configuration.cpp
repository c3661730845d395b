#include "config/configuration.hpp"

#include <string>

#include "config/build_settings.hpp"
#include "config/messages.hpp"

namespace config {

namespace {

BundleSettings bundle_settings() {
  BundleSettings bundle;
  // The first PNG of the list is the source of the default window icon.
  bundle.icons.assign(build::bundle_icons.begin(), build::bundle_icons.end());
  bundle.minimum_macos_version = std::string(build::minimum_macos_version);
  bundle.disk_image_layout = {
      .window_width = build::dmg_window_width,
      .window_height = build::dmg_window_height,
      .application = {.x = build::dmg_app_x, .y = build::dmg_app_y},
      .applications_link = {.x = build::dmg_applications_x, .y = build::dmg_applications_y}};
  return bundle;
}

}  // namespace

BuildConstants constants_of_build() {
  return BuildConstants{.app_url = build::app_url,
                        .product_name = build::product_name,
                        .version_text = build::version_text,
                        .identifier = build::identifier,
                        .authors = build::authors};
}

support::expected<Configuration, ConfigError> build_configuration() {
  return build_configuration(constants_of_build());
}

support::expected<Configuration, ConfigError> build_configuration(const BuildConstants& constants) {
  Configuration result;
  AppSettings& settings = result.settings;

  settings.product_name = std::string(constants.product_name);
  settings.version = std::string(constants.version_text);
  settings.identifier = std::string(constants.identifier);

  auto front_end = url::Url::parse(constants.app_url);
  if (!front_end) {
    return support::unexpected(
        ConfigError{std::string(messages::invalid_app_url), front_end.error().reason});
  }
  settings.front_end_address = *front_end;
  settings.bundle = bundle_settings();
  settings.outside_schemes.assign(build::outside_schemes.begin(), build::outside_schemes.end());

  auto version = semver::parse(constants.version_text);
  if (!version) {
    return support::unexpected(
        ConfigError{std::string(messages::invalid_version), version.error().reason});
  }
  result.package = PackageIdentity{.name = std::string(constants.product_name),
                                   .version = *version,
                                   .authors = std::string(constants.authors),
                                   .description = std::string(build::description),
                                   .package_name = "veltrano-ai"};

  result.default_window_icon = WindowIcon{.width = 32, .height = 32, .rgba = window_icon_rgba};
  result.access_rules = build_access_rules(*front_end);
  return result;
}

}  // namespace config
