// A token bucket: up to `capacity` events at once, then one for each
// `refill_interval` that passes. The clock is injected so that tests can
// drive time.
#pragma once

#include <chrono>
#include <functional>

namespace services::opener {

class TokenBucket {
 public:
  using Clock = std::chrono::steady_clock;
  using Now = std::function<Clock::time_point()>;

  // Starts full. `capacity` at least 1 and `refill_interval` above zero.
  TokenBucket(int capacity, Clock::duration refill_interval, Now now);

  // Takes a token if there is one. Not thread-safe: the caller serialises.
  bool try_take();

 private:
  void refill();

  int capacity_;
  Clock::duration refill_interval_;
  Now now_;
  int tokens_;
  // When the next partial interval began.
  Clock::time_point last_refill_;
};

}  // namespace services::opener
