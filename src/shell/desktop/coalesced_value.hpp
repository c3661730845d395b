// A value the desktop may change many times between two frames, of which
// only the latest counts: a storm of changes costs one application per
// frame, and the last value sent is the one that stays.
#pragma once

#include <optional>
#include <utility>

namespace shell::desktop {

template <typename T>
class CoalescedValue {
 public:
  // Keeps `value` as the latest, replacing one not yet applied. True when
  // no application is due yet: the caller schedules one (for the next frame).
  bool offer(T value) {
    const bool schedule = !latest_.has_value();
    latest_ = std::move(value);
    return schedule;
  }

  // The latest value offered since the last take, if any; the next offer
  // schedules again.
  std::optional<T> take() { return std::exchange(latest_, std::nullopt); }

 private:
  std::optional<T> latest_;
};

}  // namespace shell::desktop
