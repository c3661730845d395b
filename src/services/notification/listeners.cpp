#include "services/notification/listeners.hpp"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

namespace services::notification {

void ListenerList::add(Listener listener) {
  std::lock_guard lock(mutex_);
  listeners_.push_back(std::move(listener));
}

void ListenerList::remove(std::string_view event, std::uint32_t channel) {
  std::lock_guard lock(mutex_);
  std::erase_if(listeners_, [&](const Listener& listener) {
    return listener.event == event && listener.channel == channel;
  });
}

bool ListenerList::has(std::string_view event) const {
  std::lock_guard lock(mutex_);
  return std::any_of(listeners_.begin(), listeners_.end(),
                     [&](const Listener& listener) { return listener.event == event; });
}

std::vector<Listener> ListenerList::of(std::string_view event) const {
  std::lock_guard lock(mutex_);
  std::vector<Listener> found;
  for (const auto& listener : listeners_) {
    if (listener.event == event) found.push_back(listener);
  }
  return found;
}

}  // namespace services::notification
