#include "shell/cocoa/ns_text.hpp"

#include "support/utf8.hpp"

namespace shell::cocoa {

NSString* ns_text(std::string_view text) {
  const std::string valid = support::utf8::repair(text);
  NSString* string = [[NSString alloc] initWithBytes:valid.data()
                                              length:valid.size()
                                            encoding:NSUTF8StringEncoding];
  return string != nil ? string : @"";
}

std::string std_text(NSString* text) {
  // Lossy: a page's string may hold a lone surrogate, which has no UTF-8
  // form; an embedded NUL is kept (UTF8String would cut the text there).
  NSData* data = [text dataUsingEncoding:NSUTF8StringEncoding allowLossyConversion:YES];
  if (data == nil) return {};
  return std::string(static_cast<const char*>([data bytes]), [data length]);
}

}  // namespace shell::cocoa
