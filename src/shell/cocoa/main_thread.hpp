// Work handed to the main thread from any thread: AppKit and WebKit objects
// are touched there only.
#pragma once

#include <functional>

namespace shell::cocoa {

void post_to_main(std::function<void()> task);

}  // namespace shell::cocoa
