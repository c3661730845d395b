// Front-end files built into the executable. Every page comes from the hosted
// application, so the table is empty: a request for a file of the
// application's own scheme finds nothing.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace config {

struct EmbeddedFiles {
  std::map<std::string, std::string_view, std::less<>> files;
  std::map<std::string, std::string, std::less<>> csp_hashes;

  const std::string_view* find(std::string_view path) const {
    auto it = files.find(path);
    return it == files.end() ? nullptr : &it->second;
  }
};

}  // namespace config
