// url_tool: the URL library on the command line, one JSON object per line.
//   in:  {"input": "...", "base": "..."}   (base optional)
//   out: {"href": ..., "origin": ..., "protocol": ..., ..., "hash": ...}
//        or {"failure": true}
// The output has the field names of the URL API, so it can be compared line
// by line with what a JavaScript engine's `URL` says for the same input.
#include <iostream>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "url/url.hpp"

namespace {

nlohmann::ordered_json describe(const nlohmann::json& request) {
  const std::string input = request.at("input").get<std::string>();
  std::optional<url::Url> base;
  if (const auto it = request.find("base"); it != request.end() && !it->is_null()) {
    auto parsed_base = url::Url::parse(it->get<std::string>());
    if (!parsed_base) return {{"failure", true}};
    base = std::move(*parsed_base);
  }
  const auto u = url::Url::parse(input, base ? &*base : nullptr);
  if (!u) return {{"failure", true}};
  return {{"href", u->href()},         {"origin", u->origin().serialize()},
          {"protocol", u->protocol()}, {"username", u->username()},
          {"password", u->password()}, {"host", u->host_port()},
          {"hostname", u->hostname()}, {"port", u->port_string()},
          {"pathname", u->pathname()}, {"search", u->search()},
          {"hash", u->hash()}};
}

}  // namespace

int main() {
  std::ios::sync_with_stdio(false);
  std::string line;
  int status = 0;
  while (std::getline(std::cin, line)) {
    if (line.empty()) continue;
    try {
      std::cout << describe(nlohmann::json::parse(line)).dump() << '\n';
    } catch (const nlohmann::json::exception& e) {
      std::cout << nlohmann::ordered_json{{"error", e.what()}}.dump() << '\n';
      status = 1;
    }
  }
  return status;
}
