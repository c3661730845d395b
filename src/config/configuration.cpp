/*
 * Turns the constants of the build into one Configuration, or into a ConfigError made of a fixed
 * message and the parser's reason. Two inputs can fail, the application's address and the version
 * text, and the first failure ends the work, so a caller gets a full record or none. The address
 * is parsed once and that result feeds the settings record, the access rules and the navigation
 * host, which therefore agree on its spelling.
 */
#include "config/configuration.hpp"

#include <string>

#include "config/app_settings.hpp"
#include "config/build_settings.hpp"
#include "config/desktop_settings.hpp"
#include "config/messages.hpp"
#include "config/window_icon.hpp"
#include "semver/semver.hpp"
#include "support/expected.hpp"
#include "url/url.hpp"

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

// The address's own host, so that the window's first load is never refused
// for a spelling the parser changes (capitals, an international name).
std::string host_of(const url::Url& address) {
  // An address without a host gives an empty string, not an error.
  return address.host() ? address.host()->serialize() : std::string();
}

// An app_host named by the build is copied as written, without parsing, so it must already be in
// serialised form: "app.example", not "App.Example".
DesktopSettings desktop_settings(const BuildConstants& constants, const url::Url& front_end) {
  // Name and suffix are joined with nothing between them, so the suffix brings its own space:
  // "App" and " (demo)" give "App (demo)".
  return DesktopSettings{
      .window_title =
          std::string(constants.product_name) + std::string(constants.window_title_suffix),
      .navigation = {.app_host = constants.app_host.empty() ? host_of(front_end)
                                                            : std::string(constants.app_host),
                     .sign_in_host_suffix = std::string(constants.sign_in_host_suffix)},
      .opener = {.program = std::string(constants.opener_program),
                 .separator = std::string(constants.opener_separator)},
      .outside_schemes = {constants.outside_schemes.begin(), constants.outside_schemes.end()}};
}

}  // namespace

BuildConstants constants_of_build() {
  return BuildConstants{.app_url = build::app_url,
                        .product_name = build::product_name,
                        .version_text = build::version_text,
                        .identifier = build::identifier,
                        .authors = build::authors,
                        .description = build::description,
                        .app_host = build::app_host,
                        .sign_in_host_suffix = build::sign_in_host_suffix,
                        .window_title_suffix = build::window_title_suffix,
                        .opener_program = build::opener_program,
                        .opener_separator = build::opener_separator,
                        .outside_schemes = build::outside_schemes};
}

support::expected<Configuration, ConfigError> build_configuration() {
  return build_configuration(constants_of_build());
}

support::expected<Configuration, ConfigError> build_configuration(const BuildConstants& constants) {
  Configuration result;
  // Refers into `result`, so what is set through it is returned with it.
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

  // The settings keep the version as text; the package identity needs the parsed form.
  auto version = semver::parse(constants.version_text);
  if (!version) {
    return support::unexpected(
        ConfigError{std::string(messages::invalid_version), version.error().reason});
  }
  result.package = PackageIdentity{.name = std::string(constants.product_name),
                                   .version = *version,
                                   .authors = std::string(constants.authors),
                                   .description = std::string(constants.description),
                                   .package_name = "veltrano-ai"};

  // Width and height must match the pixel data: 32 x 32 at four bytes each is 4096 bytes.
  result.default_window_icon = WindowIcon{.width = 32, .height = 32, .rgba = window_icon_rgba};
  result.access_rules = build_access_rules(*front_end);
  result.desktop = desktop_settings(constants, *front_end);
  return result;
}

}  // namespace config
