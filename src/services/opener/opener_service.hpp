// The "opener" service: opens addresses outside the application for the
// navigation policy, and carries the link-click page script. Its page
// commands exist but no page is granted them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "services/opener/limited_opener.hpp"
#include "shell/initiator.hpp"
#include "shell/service.hpp"
#include "support/expected.hpp"

namespace services::opener {

class OpenerService final : public shell::Service {
 public:
  std::string_view name() const override { return "opener"; }
  std::optional<std::string_view> page_script() const override;
  support::expected<void, std::string> setup(shell::ServiceContext& context) override;

  // Hands `text` to the system's opener within the limits of LimitedOpener;
  // the result, and every drop, is silent.
  void open_outside(std::string_view text, shell::Initiator initiator) const;

 private:
  std::optional<LimitedOpener> opener_;
};

}  // namespace services::opener
