// How often and how much may be opened outside, whatever a page does: a page
// can ask as often as it can navigate, and each open starts a process and
// usually a browser window.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <set>
#include <string>

#include "services/opener/token_bucket.hpp"

namespace services::opener {

struct OpenLimitSettings {
  // A person opens a few links in quick succession (a row of ctrl-clicks),
  // then reads: five at once covers that, one a second after it is faster
  // than anyone reads a new page, and a flooding page gets no more than a
  // browser window a second.
  int burst = 5;
  TokenBucket::Clock::duration refill_interval = std::chrono::seconds(1);
  // Open services still running. One normally ends within a second; one that
  // started the browser itself may run as long as the browser. More than this
  // many at once means handlers are stuck, and starting more would not help.
  std::size_t max_running = 8;
};

// Thread-safe: opens are asked on the main thread, processes may be reaped
// on another.
class OpenLimits {
 public:
  OpenLimits(OpenLimitSettings settings, TokenBucket::Now now);

  // True when `address` may be opened now, and then counts it as running
  // until finished(address). False, with nothing counted, when the same
  // address is still running, when max_running are, or when the bucket is
  // empty; only an admitted open takes a token.
  bool admit(const std::string& address);
  // The open service for `address`, admitted earlier, has ended.
  void finished(const std::string& address);

  std::size_t running() const;

 private:
  OpenLimitSettings settings_;
  mutable std::mutex mutex_;
  TokenBucket bucket_;
  std::set<std::string> running_;
};

}  // namespace services::opener
