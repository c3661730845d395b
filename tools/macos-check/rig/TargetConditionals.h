// Darwin's <TargetConditionals.h>, which ICU's headers include on an Apple
// target: the macros for a Mac (not a phone, not a simulator), from Apple's
// public documentation. For the type check only.
#pragma once
#define TARGET_OS_MAC 1
#define TARGET_OS_OSX 1
#define TARGET_OS_IPHONE 0
#define TARGET_OS_IOS 0
#define TARGET_OS_TV 0
#define TARGET_OS_WATCH 0
#define TARGET_OS_SIMULATOR 0
#define TARGET_OS_EMBEDDED 0
#define TARGET_CPU_X86_64 1
#define TARGET_RT_LITTLE_ENDIAN 1
