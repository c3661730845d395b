// Texts between the core (UTF-8 std::string) and Foundation (NSString).
#pragma once

#import <Foundation/Foundation.h>

#include <string>
#include <string_view>

namespace shell::cocoa {

// Invalid UTF-8 from a page becomes U+FFFD rather than nil, so that no page
// text can make an AppKit call receive nil where it needs a string.
NSString* ns_text(std::string_view text);
std::string std_text(NSString* text);

}  // namespace shell::cocoa
