// The windows a backend has open, found by label, in the order they were
// made: the one list that window creation, activation and the built-in
// services' window questions all read. Each backend keeps its own native
// parts of a window in `Native`. Main thread only.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace shell {

template <typename Native>
class WindowRegistry {
 public:
  struct Entry {
    std::string label;
    Native native;
  };

  // False, and nothing changes, when the label is taken already.
  bool add(std::string label, Native native) {
    if (find(label) != nullptr) return false;
    entries_.push_back(Entry{std::move(label), std::move(native)});
    return true;
  }

  void remove(std::string_view label) {
    std::erase_if(entries_, [label](const Entry& entry) { return entry.label == label; });
  }

  Native* find(std::string_view label) {
    auto found = std::find_if(entries_.begin(), entries_.end(),
                              [label](const Entry& entry) { return entry.label == label; });
    return found != entries_.end() ? &found->native : nullptr;
  }
  const Native* find(std::string_view label) const {
    return const_cast<WindowRegistry*>(this)->find(label);
  }
  bool contains(std::string_view label) const { return find(label) != nullptr; }

  std::vector<std::string> labels() const {
    std::vector<std::string> all;
    all.reserve(entries_.size());
    for (const auto& entry : entries_) all.push_back(entry.label);
    return all;
  }

  // Copies, so that what runs for a window may open or close windows.
  std::vector<Entry> entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

}  // namespace shell
