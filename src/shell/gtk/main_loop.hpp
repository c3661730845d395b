// Running work on the main thread's event loop from any thread, in the
// order it was posted.
#pragma once

#include <functional>

namespace shell::gtk {

// Queues `task` on the default main context (an idle source at default
// priority). Always queued, even from the main thread itself, so that
// replies and channel messages keep the order in which they were sent.
void post_to_main(std::function<void()> task);

}  // namespace shell::gtk
