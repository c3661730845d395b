#include "shell/cocoa/autorelease_pool.hpp"

#import <Foundation/Foundation.h>

#include <functional>

namespace shell::cocoa {

void in_autorelease_pool(const std::function<void()>& work) {
  @autoreleasepool {
    work();
  }
}

}  // namespace shell::cocoa
