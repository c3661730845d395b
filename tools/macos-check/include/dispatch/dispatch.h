// The part of libdispatch the macOS backend uses, for type-checking only
// (Apple's documentation: Dispatch). Not read on a Mac.
#pragma once

#include <stdint.h>

typedef struct dispatch_queue_s* dispatch_queue_t;
typedef void (^dispatch_block_t)(void);
typedef long dispatch_once_t;
typedef uint64_t dispatch_time_t;

#ifdef __cplusplus
extern "C" {
#endif
dispatch_queue_t dispatch_get_main_queue(void)
    __attribute__((availability(macos, introduced = 10.6)));
void dispatch_async(dispatch_queue_t queue, dispatch_block_t block)
    __attribute__((availability(macos, introduced = 10.6)));
void dispatch_once(dispatch_once_t* predicate, dispatch_block_t block)
    __attribute__((availability(macos, introduced = 10.6)));
#ifdef __cplusplus
}
#endif
