// WHATWG URL Pattern Standard: construct a pattern from a constructor string
// (with an optional base URL) or from an init of components, then `test` and
// `exec` inputs against it.
//
// PUBLIC CONTRACT (other parts of the project code against these names; the
// implementation may add members but must keep these).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The vocabulary the parts of the pattern engine share, and part of this
// contract.
#include "urlpattern/init.hpp"           // IWYU pragma: export
#include "urlpattern/pattern_error.hpp"  // IWYU pragma: export

namespace urlpattern {

struct Options {
  bool ignore_case = false;
};

struct ComponentResult {
  std::string input;
  std::map<std::string, std::optional<std::string>> groups;
};

struct MatchResult {
  ComponentResult protocol, username, password, hostname, port, pathname, search, hash;
};

class UrlPattern {
 public:
  static Result<UrlPattern> create(std::string_view pattern,
                                   std::optional<std::string_view> base_url = {},
                                   Options options = {});
  static Result<UrlPattern> create(const Init& init, Options options = {});

  // Matching a URL text (with optional base) or an init. An input that fails
  // to parse simply does not match (test false, exec nullopt).
  bool test(std::string_view input, std::optional<std::string_view> base_url = {}) const;
  std::optional<MatchResult> exec(std::string_view input,
                                  std::optional<std::string_view> base_url = {}) const;
  bool test(const Init& input) const;
  std::optional<MatchResult> exec(const Init& input) const;

  // The component pattern strings (URLPattern's getters).
  const std::string& protocol() const;
  const std::string& username() const;
  const std::string& password() const;
  const std::string& hostname() const;
  const std::string& port() const;
  const std::string& pathname() const;
  const std::string& search() const;
  const std::string& hash() const;
  bool has_regexp_groups() const;

  UrlPattern(UrlPattern&&) noexcept;
  UrlPattern& operator=(UrlPattern&&) noexcept;
  UrlPattern(const UrlPattern&);
  UrlPattern& operator=(const UrlPattern&);
  ~UrlPattern();

  struct Impl;

 private:
  explicit UrlPattern(std::shared_ptr<const Impl> impl);
  std::shared_ptr<const Impl> impl_;
};

}  // namespace urlpattern
