"""The toolkit and web engine this machine runs, read from the libraries the
application loads (the same calls it makes), so that an expectation that
differs by version is chosen by the version found."""

import ctypes
import functools


@functools.cache
def gtk_version() -> tuple[int, int, int]:
    gtk = ctypes.CDLL("libgtk-4.so.1")
    return (gtk.gtk_get_major_version(), gtk.gtk_get_minor_version(), gtk.gtk_get_micro_version())


@functools.cache
def webkit_version() -> tuple[int, int, int]:
    webkit = ctypes.CDLL("libwebkitgtk-6.0.so.4")
    return (webkit.webkit_get_major_version(), webkit.webkit_get_minor_version(),
            webkit.webkit_get_micro_version())


def gtk_gl_switch() -> tuple[str, str]:
    """The variable and value that keep GTK from starting GL: a debug flag
    before 4.16, a variable of its own from then on."""
    return ("GDK_DISABLE", "gl") if gtk_version() >= (4, 16) else ("GDK_DEBUG", "gl-disable")


def gtk_user_gl_setting() -> tuple[str, str]:
    """A user's own, unrelated value of that same variable."""
    return ("GDK_DISABLE", "vulkan") if gtk_version() >= (4, 16) else ("GDK_DEBUG", "misc")
