#include "services/opener/token_bucket.hpp"

#include <algorithm>
#include <utility>

namespace services::opener {

TokenBucket::TokenBucket(int capacity, Clock::duration refill_interval, Now now)
    : capacity_(std::max(capacity, 1)),
      refill_interval_(std::max(refill_interval, Clock::duration(1))),
      now_(std::move(now)),
      tokens_(capacity_),
      last_refill_(now_()) {}

void TokenBucket::refill() {
  const Clock::time_point now = now_();
  // A clock that goes back mints nothing; counting on from where it now
  // stands keeps it from holding tokens off for the length of the jump.
  if (now < last_refill_) last_refill_ = now;
  if (now == last_refill_) return;
  const auto intervals = (now - last_refill_) / refill_interval_;
  if (intervals <= 0) return;
  if (intervals >= capacity_ - tokens_) {
    // Full: time spent full earns nothing later.
    tokens_ = capacity_;
    last_refill_ = now;
    return;
  }
  tokens_ += static_cast<int>(intervals);
  last_refill_ += intervals * refill_interval_;
}

bool TokenBucket::try_take() {
  refill();
  if (tokens_ == 0) return false;
  --tokens_;
  return true;
}

}  // namespace services::opener
