// The task runtime's workers carry the name a thread list shows for page
// commands.
#include "shell/task_runtime.hpp"

#include <pthread.h>

#include <gtest/gtest.h>

#include <array>
#include <future>
#include <string>

namespace {

std::string name_of_this_thread() {
  std::array<char, 64> name{};
  if (pthread_getname_np(pthread_self(), name.data(), name.size()) != 0) return "<unreadable>";
  return name.data();
}

TEST(ThreadName, PageCommandsRunOnThreadsNamedForThem) {
  shell::TaskRuntime runtime(2);
  std::promise<std::string> name;
  runtime.post([&] { name.set_value(name_of_this_thread()); });
  EXPECT_EQ(name.get_future().get(), "page-commands");
}

}  // namespace
