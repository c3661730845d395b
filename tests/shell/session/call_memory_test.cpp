// The memory of the calls that arrived by request: a resent call runs only
// if its request never arrived, within the memory's bounds, and forgetting
// errs towards not running a call again.
#include "shell/session/call_memory.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using shell::CallMemory;

std::string id(std::string_view document, std::uint64_t number) {
  return std::string(document) + ":" + std::to_string(number);
}

TEST(CallMemory, AResendRunsOnlyIfItsRequestNeverArrived) {
  CallMemory memory;
  memory.arrived(id("aaaa", 1));
  memory.arrived(id("aaaa", 3));
  struct Row {
    std::string call_id;
    bool may_have_arrived;
  };
  const std::vector<Row> rows = {
      {id("aaaa", 1), true},
      {id("aaaa", 2), false},  // blocked in the page: never arrived
      {id("aaaa", 3), true},
      {id("aaaa", 4), false},
      {id("bbbb", 1), false},  // the same number in another document
      // Names not of the page's form were never remembered.
      {"", false},
      {"aaaa", false},
      {"aaaa:", false},
      {"aaaa:0", false},
      {"aaaa:1x", false},
      {":1", false},
      {std::string(65, 't') + ":1", false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(memory.may_have_arrived(row.call_id), row.may_have_arrived) << row.call_id;
  }
}

TEST(CallMemory, ForgettingErrsTowardsNotRunningAgain) {
  constexpr std::size_t most = CallMemory::max_calls_per_document;
  CallMemory memory;
  // Numbers arrive out of order, as requests in flight together do.
  for (std::uint64_t n = most + 10; n >= 1; --n) {
    if (n != 5 && n != most + 5) memory.arrived(id("doc", n));
  }
  // The oldest numbers fell below the floor: they count as arrived, even
  // number 5, which never did; the newest are remembered exactly.
  EXPECT_TRUE(memory.may_have_arrived(id("doc", 1)));
  EXPECT_TRUE(memory.may_have_arrived(id("doc", 5)));
  EXPECT_FALSE(memory.may_have_arrived(id("doc", most + 5)));
  EXPECT_TRUE(memory.may_have_arrived(id("doc", most + 10)));
  EXPECT_FALSE(memory.may_have_arrived(id("doc", most + 11)));
}

TEST(CallMemory, AtMostSomeDocumentsTheLeastRecentlyUsedForgottenFirst) {
  constexpr std::size_t most = CallMemory::max_documents;
  CallMemory memory;
  for (std::size_t d = 0; d < most; ++d) memory.arrived(id("d" + std::to_string(d), 1));
  memory.arrived(id("d0", 2));  // d0 used again: d1 is now the least recent
  memory.arrived(id("new", 1));
  EXPECT_TRUE(memory.may_have_arrived(id("d0", 1)));
  EXPECT_FALSE(memory.may_have_arrived(id("d1", 1)));
  EXPECT_TRUE(memory.may_have_arrived(id("d2", 1)));
  EXPECT_TRUE(memory.may_have_arrived(id("new", 1)));
}

}  // namespace
