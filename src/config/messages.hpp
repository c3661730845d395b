// Texts of the configuration that users or callers see.
#pragma once

#include <string_view>

namespace config::messages {

inline constexpr std::string_view invalid_app_url = "valid app url";
inline constexpr std::string_view invalid_version = "valid package version";

}  // namespace config::messages
