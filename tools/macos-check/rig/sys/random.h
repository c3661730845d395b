// The Apple-target core check's <sys/random.h>: declares getentropy under
// its own name again (tools/macos-check/include/darwin_posix.h hides it
// from a file that does not include this header).
#pragma once
#undef getentropy
#include_next <sys/random.h>
