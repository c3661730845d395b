// The Launch Services and Core Foundation names the macOS backend uses, for
// type-checking only (Apple's documentation: Launch Services, Core
// Foundation). Not read on a Mac.
#pragma once

typedef long CFIndex;
typedef const struct __CFString* CFStringRef;
typedef const struct __CFArray* CFArrayRef;
typedef struct __CFError* CFErrorRef;
typedef const void* CFTypeRef;

#ifdef __cplusplus
extern "C" {
#endif
CFIndex CFArrayGetCount(CFArrayRef theArray);
void CFRelease(CFTypeRef cf);
CFArrayRef LSCopyApplicationURLsForBundleIdentifier(CFStringRef inBundleIdentifier,
                                                    CFErrorRef* outError)
    __attribute__((availability(macos, introduced = 10.10)));
#ifdef __cplusplus
}
#endif
