/*
 * Remembers, per document token, which call numbers have arrived, and answers later whether a
 * given one may have. Both public methods read ids through parse(). Exact numbers are kept for the
 * newest calls, and older ones are covered by a rising floor.
 */
#include "shell/session/call_memory.hpp"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace shell {

namespace {

// Tokens are short: 16 hexadecimal digits from the page script.
constexpr std::size_t max_token_bytes = 64;

}  // namespace

// Splits at the last colon, so "ab:12" gives "ab" and 12, while ":5", "ab:" and "ab:0" are
// refused. The returned document is a view into `call_id` and must not outlive it.
std::optional<CallMemory::CallId> CallMemory::parse(std::string_view call_id) {
  const std::size_t colon = call_id.rfind(':');
  if (colon == std::string_view::npos || colon == 0 || colon > max_token_bytes) {
    return std::nullopt;
  }
  const std::string_view digits = call_id.substr(colon + 1);
  std::uint64_t number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
      number == 0) {
    return std::nullopt;
  }
  return CallId{call_id.substr(0, colon), number};
}

void CallMemory::arrived(std::string_view call_id) {
  const auto id = parse(call_id);
  if (!id) return;
  auto found = documents_.find(id->document);
  if (found == documents_.end()) {
    if (documents_.size() >= max_documents) {
      documents_.erase(std::min_element(
          documents_.begin(), documents_.end(),
          [](const auto& a, const auto& b) { return a.second.last_use < b.second.last_use; }));
    }
    found = documents_.emplace(std::string(id->document), Document{}).first;
  }
  Document& document = found->second;
  document.last_use = ++uses_;
  if (id->number <= document.floor) return;
  document.numbers.insert(id->number);
  // When 1 to 1024 are held and 1025 arrives, 1 becomes the floor and leaves the set. Numbers
  // skipped below the floor then count as arrived too.
  if (document.numbers.size() > max_calls_per_document) {
    document.floor = *document.numbers.begin();
    document.numbers.erase(document.numbers.begin());
  }
}

bool CallMemory::may_have_arrived(std::string_view call_id) const {
  const auto id = parse(call_id);
  if (!id) return false;
  const auto found = documents_.find(id->document);
  if (found == documents_.end()) return false;
  return id->number <= found->second.floor || found->second.numbers.contains(id->number);
}

}  // namespace shell
