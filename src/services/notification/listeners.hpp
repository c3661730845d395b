// The pages' event listeners: an event name and the callback channel that
// the page registered, kept in registration order until removed. A listener
// whose page has gone stays until a page removes it.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "shell/invocation.hpp"

namespace services::notification {

struct Listener {
  std::string event;
  std::uint32_t channel = 0;
  shell::ChannelSender send;  // reaches the page that registered it
};

class ListenerList {
 public:
  void add(Listener listener);
  // Removes every listener of `event` on `channel`.
  void remove(std::string_view event, std::uint32_t channel);
  bool has(std::string_view event) const;
  // A copy, so that delivery runs without the lock.
  std::vector<Listener> of(std::string_view event) const;

 private:
  mutable std::mutex mutex_;
  std::vector<Listener> listeners_;
};

}  // namespace services::notification
