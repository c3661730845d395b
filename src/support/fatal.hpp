// Start-up failures end the process: one line on standard error, "message:
// cause", then abort. No dialog, no retry, no clean-up.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace support {

[[noreturn]] inline void fatal(std::string_view message, std::string_view cause) {
  std::string line;
  line.reserve(message.size() + cause.size() + 3);
  line.append(message).append(": ").append(cause).append("\n");
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  std::abort();
}

}  // namespace support
