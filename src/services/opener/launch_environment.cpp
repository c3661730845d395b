/*
 * Prepares the environment for one launch in two steps: old activation entries are removed, then
 * entries for the new token are appended if it passes the check.
 */
#include "services/opener/launch_environment.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/launch_activation.hpp"

namespace services::opener {
namespace {

bool names_variable(std::string_view entry, std::string_view name) {
  // The size test comes first so that the index stays in range. Requiring "=" right after the name
  // keeps a longer name that merely starts the same from matching.
  return entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=';
}

bool is_activation_entry(std::string_view entry) {
  return names_variable(entry, startup_id_variable) ||
         names_variable(entry, activation_token_variable);
}

std::string entry(std::string_view name, std::string_view value) {
  std::string text(name);
  text += '=';
  text += value;
  return text;
}

}  // namespace

bool is_passable_token(std::string_view value) {
  return !value.empty() && value.size() <= max_activation_token_bytes &&
         std::ranges::all_of(value, [](char c) { return c > ' ' && c < '\x7f'; });
}

std::vector<std::string> launch_environment(std::vector<std::string> environment,
                                            const std::optional<shell::ActivationToken>& token) {
  // Comes before the early return, so inherited tokens are removed even when no new one is passed
  // on.
  std::erase_if(environment, [](const std::string& e) { return is_activation_entry(e); });
  if (!token || !is_passable_token(token->value)) return environment;
  environment.push_back(entry(startup_id_variable, token->value));
  if (token->protocol == shell::ActivationProtocol::wayland_xdg_activation) {
    environment.push_back(entry(activation_token_variable, token->value));
  }
  return environment;
}

}  // namespace services::opener
