// Naming the calling thread, for debuggers, crash reports and process
// listings. Linux names any thread by its handle; macOS lets a thread name
// only itself, so a thread always names itself here.
#pragma once

#include <pthread.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace support {

// The longest name the system keeps, in bytes, without the terminating NUL.
#if defined(__APPLE__)
inline constexpr std::size_t thread_name_limit = 63;
#else
inline constexpr std::size_t thread_name_limit = 15;
#endif

// A longer name is cut to the limit rather than refused, as Linux would,
// leaving the thread unnamed.
inline void name_this_thread(std::string_view name) {
  std::array<char, thread_name_limit + 1> text{};
  const std::size_t length = std::min(name.size(), thread_name_limit);
  std::copy_n(name.begin(), length, text.begin());
#if defined(__APPLE__)
  pthread_setname_np(text.data());
#else
  pthread_setname_np(pthread_self(), text.data());
#endif
}

}  // namespace support
