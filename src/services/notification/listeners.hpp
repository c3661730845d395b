// The pages' event listeners: an event name and the callback channel that
// the page registered, kept in registration order until removed or until
// the document that registered them goes. A listener of a gone document
// hears nothing and counts for nothing; it is dropped at the next change.
//
// Pages are untrusted: the list holds at most `max_listeners` listeners of
// living documents, and an event name of at most `max_event_name_bytes`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "shell/session/invocation.hpp"

namespace services::notification {

struct Listener {
  std::string event;
  std::uint32_t channel = 0;
  shell::ChannelSender send;  // reaches the page that registered it
};

class ListenerList {
 public:
  // Far more than a page needs: it listens for one event, usually once.
  static constexpr std::size_t max_listeners = 64;
  // Event names are short words ("actionPerformed").
  static constexpr std::size_t max_event_name_bytes = 256;

  enum class Added { yes, list_full };
  // Refused when `max_listeners` listeners of living documents are there.
  Added add(Listener listener);
  // Removes every listener of `event` on `channel`.
  void remove(std::string_view event, std::uint32_t channel);
  bool has(std::string_view event) const;
  // A copy, so that delivery runs without the lock.
  std::vector<Listener> of(std::string_view event) const;
  // Listeners of living documents.
  std::size_t size() const;

 private:
  // Drops the listeners whose document has gone; with the lock held.
  void drop_gone();

  mutable std::mutex mutex_;
  std::vector<Listener> listeners_;
};

}  // namespace services::notification
