// Threads name themselves, on every platform the same way, and a name the
// system would refuse is cut rather than lost.
#include "support/thread_name.hpp"

#include <pthread.h>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <thread>

namespace {

std::string name_of_this_thread() {
  std::array<char, 64> name{};
  if (pthread_getname_np(pthread_self(), name.data(), name.size()) != 0) return "<unreadable>";
  return name.data();
}

TEST(ThreadName, TheThreadKeepsItsNameCutToTheSystemsLimit) {
  struct Case {
    std::string given;
    std::string kept;
  };
  const std::string longest(support::thread_name_limit, 'n');
  const Case cases[] = {
      {"gen-config", "gen-config"},
      {"page-commands", "page-commands"},
      {longest, longest},
      {longest + "x", longest},
      {longest + "-and-much-more-than-any-system-keeps-for-a-name", longest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    std::string read;
    std::thread([&] {
      support::name_this_thread(c.given);
      read = name_of_this_thread();
    }).join();
    EXPECT_EQ(read, c.kept);
  }
}

}  // namespace
