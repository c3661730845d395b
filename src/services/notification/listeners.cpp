/*
 * Keeps a mutex-guarded vector of listeners and treats one whose document has gone as if it were
 * not there. The two changing calls, add and remove, first erase such entries, while the const
 * queries only skip them, so a dead entry can stay in the vector between changes without being
 * counted or returned.
 */
#include "services/notification/listeners.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

namespace services::notification {

namespace {

bool alive(const Listener& listener) { return listener.send.document_alive(); }

}  // namespace

void ListenerList::drop_gone() {
  std::erase_if(listeners_, [](const Listener& listener) { return !alive(listener); });
}

ListenerList::Added ListenerList::add(Listener listener) {
  std::lock_guard lock(mutex_);
  // Purging before the size test keeps dead entries from using up the limit: with 64 stored and 3
  // of them dead, 61 remain and the new one fits.
  drop_gone();
  if (listeners_.size() >= max_listeners) return Added::list_full;
  listeners_.push_back(std::move(listener));
  return Added::yes;
}

void ListenerList::remove(std::string_view event, std::uint32_t channel) {
  std::lock_guard lock(mutex_);
  drop_gone();
  std::erase_if(listeners_, [&](const Listener& listener) {
    return listener.event == event && listener.channel == channel;
  });
}

bool ListenerList::has(std::string_view event) const {
  std::lock_guard lock(mutex_);
  return std::any_of(listeners_.begin(), listeners_.end(), [&](const Listener& listener) {
    return listener.event == event && alive(listener);
  });
}

std::vector<Listener> ListenerList::of(std::string_view event) const {
  std::lock_guard lock(mutex_);
  std::vector<Listener> found;
  for (const auto& listener : listeners_) {
    if (listener.event == event && alive(listener)) found.push_back(listener);
  }
  return found;
}

std::size_t ListenerList::size() const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(std::count_if(listeners_.begin(), listeners_.end(), alive));
}

}  // namespace services::notification
