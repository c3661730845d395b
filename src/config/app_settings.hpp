// The compiled-in configuration record of the application and its bundle
// section. Built once at start-up, read-only afterwards.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <nlohmann/json_fwd.hpp>

#include "url/url.hpp"

namespace config {

struct WindowDescription {};  // no window is described by the record

struct IconPosition {
  int x = 0;
  int y = 0;
};

// Layout of the macOS disk image: window size and icon positions in points.
struct DiskImageLayout {
  int window_width = 0;
  int window_height = 0;
  IconPosition application;
  IconPosition applications_link;
};

// Read by the packaging step, not by the running program.
struct BundleSettings {
  std::vector<std::string> icons;
  std::string minimum_macos_version;
  DiskImageLayout disk_image_layout;
  std::optional<std::string> copyright, publisher, homepage, category, short_description,
      long_description;
};

struct AppSettings {
  // Identity and front end.
  std::optional<std::string> product_name;
  std::optional<std::string> version;
  std::string identifier;
  std::optional<std::string> main_executable_name;
  std::optional<url::Url> front_end_address;
  std::vector<WindowDescription> windows;

  // Security and page environment.
  std::optional<std::string> content_security_policy;
  bool freeze_prototype = false;
  bool asset_protocol = false;
  bool tray_icon = false;
  std::map<std::string, nlohmann::json> service_settings;

  BundleSettings bundle;
};

}  // namespace config
