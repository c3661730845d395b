// An autorelease pool for C++ code that calls into AppKit outside the event
// loop, which otherwise drains its own pool for each event.
#pragma once

#include <functional>

namespace shell::cocoa {

// Runs `work` inside a pool of its own, drained when it returns.
void in_autorelease_pool(const std::function<void()>& work);

}  // namespace shell::cocoa
