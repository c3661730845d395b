#include "shell/cocoa/app_identity.hpp"

#include <CoreServices/CoreServices.h>
#import <Foundation/Foundation.h>
#include <dispatch/dispatch.h>
#include <objc/runtime.h>

#include "shell/cocoa/ns_text.hpp"
#include "shell/notification/notification_waits.hpp"

namespace shell::cocoa {

namespace {

bool known_to_launch_services(NSString* identifier) {
  CFArrayRef urls =
      LSCopyApplicationURLsForBundleIdentifier((__bridge CFStringRef)identifier, nullptr);
  if (urls == nullptr) return false;
  const bool known = CFArrayGetCount(urls) > 0;
  CFRelease(urls);
  return known;
}

}  // namespace

void apply_notification_identity(const std::string& identifier) {
  static dispatch_once_t once;
  NSString* wanted = ns_text(identifier);
  dispatch_once(&once, ^{
    NSString* identity =
        ns_text(notification_identity(std_text(wanted), known_to_launch_services(wanted)));
    NSBundle* main_bundle = [NSBundle mainBundle];
    Class bundle_class = object_getClass(main_bundle);
    SEL query = @selector(bundleIdentifier);
    Method original = class_getInstanceMethod(bundle_class, query);
    if (original == nullptr) return;
    using Query = NSString* (*)(id, SEL);
    // Through void (*)(): the SDK's IMP takes no arguments, older runtimes'
    // take (id, SEL, ...); either way the function is called as a Query.
    auto original_query =
        reinterpret_cast<Query>(reinterpret_cast<void (*)()>(method_getImplementation(original)));
    // Only the main bundle answers differently; every other bundle keeps
    // its own identifier.
    id replacement = ^NSString*(id self_) {
      if (self_ == [NSBundle mainBundle]) return identity;
      return original_query(self_, query);
    };
    class_replaceMethod(bundle_class, query, imp_implementationWithBlock(replacement),
                        method_getTypeEncoding(original));
  });
}

}  // namespace shell::cocoa
