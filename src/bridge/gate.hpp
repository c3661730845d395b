// Judging one call before anything runs: origin, bridge key, access rules,
// identifier. What the gate decides is final for refusals; an admitted call
// goes on to the service registry.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "bridge/bridge_key.hpp"
#include "bridge/call.hpp"
#include "config/access_rules.hpp"
#include "url/url.hpp"

namespace bridge {

// The call presented a wrong key: it gets no reply at all.
struct Unanswered {};
// The call is rejected with this text before any service sees it.
struct Refused {
  std::string text;
};
// The rules admit the call for this service command.
struct Admitted {
  std::string service;
  std::string command;
  std::vector<config::CommandGrant> grants;
};
using Verdict = std::variant<Unanswered, Refused, Admitted>;

// Where the key-mismatch line goes; standard error in the application,
// through one limiter for the whole process, since any frame can send
// calls with a wrong key as fast as it likes.
using ReportLine = std::function<void(std::string_view line)>;
void report_to_stderr(std::string_view line);

class Gate {
 public:
  // `rules` must outlive the gate (they live in the configuration record).
  // Without a front-end address no page is local.
  Gate(BridgeKey key, const config::AccessRules& rules, std::optional<url::Url> front_end,
       ReportLine report = &report_to_stderr);

  Verdict judge(const Call& call) const;
  // Whether `key` is this run's key; a mismatch is reported as judge() does.
  // Lets a transport refuse a call before it reads the call's body.
  bool admits_key(std::string_view key) const;

  const std::optional<url::Url>& front_end() const { return front_end_; }

 private:
  BridgeKey key_;
  const config::AccessRules* rules_;
  std::optional<url::Url> front_end_;
  ReportLine report_;
};

}  // namespace bridge
