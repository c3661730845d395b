"""WebKit's mock camera and microphone for a launch of the real program.

This machine has no capture device, and WebKit asks no question for a device
that does not exist. WebKit ships mock devices behind a web view setting; a
small preloaded library turns that setting on for every settings object the
program makes, so the program under test is the product binary as built."""

import atexit
import pathlib
import shutil
import subprocess
import tempfile
import threading

SOURCE = r"""
#define _GNU_SOURCE
#include <dlfcn.h>

typedef struct _WebKitSettings WebKitSettings;
void webkit_settings_set_enable_mock_capture_devices(WebKitSettings *settings, int enabled);

WebKitSettings *webkit_settings_new(void) {
  static WebKitSettings *(*real)(void);
  if (!real) real = (WebKitSettings * (*)(void)) dlsym(RTLD_NEXT, "webkit_settings_new");
  WebKitSettings *settings = real();
  webkit_settings_set_enable_mock_capture_devices(settings, 1);
  return settings;
}
"""

_lock = threading.Lock()
_built: pathlib.Path | None = None


def library() -> pathlib.Path:
    """The preload library, built once per test process."""
    global _built
    with _lock:
        if _built is None:
            folder = pathlib.Path(tempfile.mkdtemp(prefix="vel-mock-capture-"))
            atexit.register(shutil.rmtree, folder, ignore_errors=True)
            source = folder / "mock_capture.c"
            source.write_text(SOURCE)
            out = folder / "libvel_mock_capture.so"
            subprocess.run(["cc", "-shared", "-fPIC", "-O1", "-o", str(out), str(source), "-ldl"],
                           check=True, capture_output=True, timeout=120)
            _built = out
        return _built


def env(base: dict) -> dict:
    """Overrides for Session.launch: the preload, and under AddressSanitizer
    leave to it that its runtime is no longer the first library loaded."""
    overrides = {"LD_PRELOAD": str(library())}
    asan = base.get("ASAN_OPTIONS")
    if asan:
        overrides["ASAN_OPTIONS"] = asan + ":verify_asan_link_order=0"
    return overrides
