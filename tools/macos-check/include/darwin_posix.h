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

// macOS declares getentropy in <sys/random.h> only; glibc in <unistd.h> too.
// Any use not preceded by <sys/random.h> names an undeclared function here
// (the rig's <sys/random.h> lifts the renaming).
#include <unistd.h>
#define getentropy getentropy_is_declared_by_sys_random_h_on_macos
