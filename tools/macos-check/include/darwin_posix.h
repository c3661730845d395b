// The Darwin forms of the POSIX calls whose macOS form differs from glibc's,
// for type-checking the platform-free core's macOS branches on Linux only.
// Written from Apple's public documentation; never read by a real build.
#pragma once

#include <pthread.h>
#include <spawn.h>

// A thread names only itself on macOS. glibc's two-argument form is put out
// of reach under another name, so that calling it fails to type-check.
extern "C" int vel_darwin_pthread_setname_np(const char* name)
    __attribute__((availability(macos, introduced = 10.6)));
#define pthread_setname_np vel_darwin_pthread_setname_np

// Apple's spawn flag: the child keeps only the descriptors the file actions
// name.
#define POSIX_SPAWN_CLOEXEC_DEFAULT 0x4000
