#include "shell/cocoa/main_thread.hpp"

#include <dispatch/dispatch.h>

#include <memory>
#include <utility>

namespace shell::cocoa {

void post_to_main(std::function<void()> task) {
  auto held = std::make_shared<std::function<void()>>(std::move(task));
  dispatch_async(dispatch_get_main_queue(), ^{
    (*held)();
  });
}

}  // namespace shell::cocoa
