/*
 * Tracks the addresses being opened and decides whether another may start. One mutex covers the
 * set and the bucket, so checking and recording happen as one step.
 */
#include "services/opener/open_limits.hpp"

#include <cstddef>
#include <mutex>
#include <string>
#include <utility>

#include "services/opener/token_bucket.hpp"

namespace services::opener {

OpenLimits::OpenLimits(OpenLimitSettings settings, TokenBucket::Now now)
    : settings_(settings), bucket_(settings.burst, settings.refill_interval, std::move(now)) {}

bool OpenLimits::admit(const std::string& address) {
  std::lock_guard lock(mutex_);
  if (running_.contains(address)) return false;
  if (running_.size() >= settings_.max_running) return false;
  // Asked last, since a token taken here would be lost if a later check refused.
  if (!bucket_.try_take()) return false;
  running_.insert(address);
  return true;
}

void OpenLimits::finished(const std::string& address) {
  std::lock_guard lock(mutex_);
  running_.erase(address);
}

std::size_t OpenLimits::running() const {
  std::lock_guard lock(mutex_);
  return running_.size();
}

}  // namespace services::opener
