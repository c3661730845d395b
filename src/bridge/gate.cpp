#include "bridge/gate.hpp"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "bridge/access.hpp"
#include "bridge/bridge_key.hpp"
#include "bridge/call.hpp"
#include "bridge/identifier.hpp"
#include "bridge/line_limiter.hpp"
#include "bridge/messages.hpp"
#include "bridge/origin.hpp"
#include "config/access_rules.hpp"
#include "url/url.hpp"

namespace bridge {

void report_to_stderr(std::string_view line) {
  static LineLimiter limiter([](std::string_view text) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    std::fflush(stderr);
  });
  limiter.report(line);
}

Gate::Gate(BridgeKey key, const config::AccessRules& rules, std::optional<url::Url> front_end,
           ReportLine report)
    : key_(std::move(key)),
      rules_(&rules),
      front_end_(std::move(front_end)),
      report_(std::move(report)) {}

bool Gate::admits_key(std::string_view key) const {
  if (key_.matches(key)) return true;
  // Neither key goes into the line: the page's could be the real one
  // mistyped by a single character.
  report_(messages::key_mismatch);
  return false;
}

Verdict Gate::judge(const Call& call) const {
  const CallOrigin origin =
      front_end_ ? judge_origin(call.page_address, *front_end_) : CallOrigin::unknown();

  if (!admits_key(call.key)) return Unanswered{};
  if (call.identifier_too_long) return Refused{messages::identifier_too_long()};

  // The rules and the key are never written after start-up, so reading them
  // here needs no lock.
  auto grants = resolve_access(*rules_, call.identifier,
                               CallSite{call.window_label, call.webview_label, origin});

  auto target = split_identifier(call.identifier);
  if (!target) {
    // The application declares no commands of its own.
    return Refused{messages::command_not_found(call.identifier)};
  }
  if (!grants) {
    return Refused{messages::not_allowed_by_acl(call.identifier)};
  }
  if (call.arguments_fault) {
    return Refused{messages::unreadable_arguments(*call.arguments_fault, target->command)};
  }
  return Admitted{std::string(target->service), std::string(target->command), std::move(*grants)};
}

}  // namespace bridge
