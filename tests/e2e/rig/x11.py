"""X11 operations that xdotool lacks: closing a window as a window manager
does, and reading window properties."""

from Xlib import X, display, protocol


def request_close(display_name: str, window_id: int) -> None:
    """Send WM_PROTOCOLS/WM_DELETE_WINDOW: the window's own close path runs,
    as when the user clicks the close button."""
    d = display.Display(display_name)
    try:
        window = d.create_resource_object("window", window_id)
        protocols = d.intern_atom("WM_PROTOCOLS")
        delete = d.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(window=window, client_type=protocols,
                                             data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event, event_mask=X.NoEventMask)
        # A round trip before the connection closes: the X server drops the
        # requests of a closing connection that it has not yet processed
        # (Xlib's XCloseDisplay syncs for that reason; python-xlib's close
        # does not). With a mere flush, about one close request in ten was
        # lost on a busy machine and the window looked as if it ignored it.
        d.sync()
    finally:
        d.close()


def supports_delete(display_name: str, window_id: int) -> bool:
    d = display.Display(display_name)
    try:
        window = d.create_resource_object("window", window_id)
        return d.intern_atom("WM_DELETE_WINDOW") in (window.get_wm_protocols() or [])
    finally:
        d.close()


def normal_hints(display_name: str, window_id: int) -> dict:
    """The size hints the client set (min/max size), as a window manager sees them."""
    d = display.Display(display_name)
    try:
        hints = d.create_resource_object("window", window_id).get_wm_normal_hints()
        if hints is None:
            return {}
        return {"flags": hints.flags, "min_width": hints.min_width,
                "min_height": hints.min_height, "max_width": hints.max_width,
                "max_height": hints.max_height}
    finally:
        d.close()


def top_level_windows(display_name: str) -> list[dict]:
    """Mapped top-level windows: id, pid (_NET_WM_PID), name (_NET_WM_NAME or
    WM_NAME), override_redirect (menus, tooltips), size, in stacking order. There is no window manager, so top-level
    windows are the root window's children."""
    d = display.Display(display_name)
    try:
        pid_atom = d.intern_atom("_NET_WM_PID")
        name_atom, utf8 = d.intern_atom("_NET_WM_NAME"), d.intern_atom("UTF8_STRING")
        found = []
        for window in d.screen().root.query_tree().children:
            try:
                attributes = window.get_attributes()
                if attributes.map_state != X.IsViewable:
                    continue
                pid = window.get_full_property(pid_atom, X.AnyPropertyType)
                name = window.get_full_property(name_atom, utf8)
                if name is not None:
                    title = name.value.decode("utf-8", "replace") if isinstance(
                        name.value, bytes) else str(name.value)
                else:
                    title = window.get_wm_name() or ""
                    if isinstance(title, bytes):
                        title = title.decode("latin-1")
                geometry = window.get_geometry()
                found.append({"id": window.id, "pid": int(pid.value[0]) if pid else None,
                              "name": title, "override_redirect": bool(attributes.override_redirect),
                              "size": (geometry.width, geometry.height)})
            except Exception:  # the window went away while we looked
                continue
        return found
    finally:
        d.close()


def icon_sizes(display_name: str, window_id: int) -> list[tuple[int, int]]:
    """The (width, height) of every image in the window's _NET_WM_ICON, the
    icons a window manager and a task switcher pick from."""
    d = display.Display(display_name)
    try:
        window = d.create_resource_object("window", window_id)
        prop = window.get_full_property(d.intern_atom("_NET_WM_ICON"), X.AnyPropertyType,
                                        sizehint=1 << 24)
        values, sizes = list(prop.value) if prop else [], []
        while len(values) >= 2:
            width, height = values[0], values[1]
            sizes.append((width, height))
            values = values[2 + width * height:]
        return sizes
    finally:
        d.close()
