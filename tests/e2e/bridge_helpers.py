"""Helpers of the bridge's end-to-end tests: calling through the page-side
bridge, raw calls that bypass it, and reading this run's bridge key out of
the application's memory (the test runs as root), so that tests can prove
the key does not leak and what a frame that knew it could do."""

import json
import re
import urllib.parse

# Every identifier the access rules allow (109).
ALLOWED = {
    "app": ["bundle_type", "identifier", "name", "register_listener", "remove_listener",
            "shell_version", "supports_multiple_windows", "version"],
    "event": ["emit", "emit_to", "listen", "unlisten"],
    "image": ["from_bytes", "from_path", "new", "rgba", "size"],
    "menu": ["append", "create_default", "get", "insert", "is_checked", "is_enabled", "items",
             "new", "popup", "prepend", "remove", "remove_at", "set_accelerator",
             "set_as_app_menu", "set_as_help_menu_for_nsapp", "set_as_window_menu",
             "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon",
             "set_text", "text"],
    "notification": ["batch", "cancel", "check_permissions", "create_channel", "delete_channel",
                     "get_active", "get_pending", "is_permission_granted", "list_channels",
                     "notify", "permission_state", "register_action_types",
                     "register_listener", "remove_active", "remove_listener",
                     "request_permission", "show"],
    "path": ["basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
             "resolve_directory"],
    "resources": ["close"],
    "tray": ["get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
             "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click",
             "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"],
    "webview": ["get_all_webviews", "internal_toggle_devtools", "webview_position",
                "webview_size"],
    "window": ["activity_name", "available_monitors", "current_monitor", "cursor_position",
               "get_all_windows", "inner_position", "inner_size", "internal_toggle_maximize",
               "is_always_on_top", "is_closable", "is_decorated", "is_enabled", "is_focused",
               "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable",
               "is_minimized", "is_resizable", "is_visible", "monitor_from_point",
               "outer_position", "outer_size", "primary_monitor", "scale_factor",
               "scene_identifier", "theme", "title"],
}
ALLOWED_IDS = [f"plugin:{s}|{c}" for s, names in ALLOWED.items() for c in names]
assert len(ALLOWED_IDS) == 109

KEY_MISMATCH_LINE = "page command refused: the bridge key does not match this run's key"
# A page that may not fetch ipc:. The bridge does not need it on this
# platform (every call goes as a message), and works the same under it.
NO_IPC_CSP = "connect-src 'self'"

_SETTLE = """(p, ms) => Promise.race([
  p.then(v => ({state: "resolved", value: v === undefined ? null : v}),
         e => ({state: "rejected", error: (e instanceof Error) ? "Error: " + e.message : e})),
  new Promise(r => setTimeout(() => r({state: "pending"}), ms))])"""


def settle(expression: str, wait_ms: int = 10000) -> str:
    """Script that settles the promise `expression` into a record, or says it
    is still pending after `wait_ms`."""
    return f"({_SETTLE})(({expression}), {wait_ms})"


def invoke_js(command: str, args=None) -> str:
    return (f"window.__VELTRANO_BRIDGE__.invoke({json.dumps(command)}, "
            f"{json.dumps(args if args is not None else {})})")


def raw_ipc_js(command: str, key, args=None) -> str:
    """A request on the ipc scheme made by page script itself."""
    headers = {"Veltrano-Bridge-Arguments": urllib.parse.quote(json.dumps(args or {}), safe="")}
    if key is not None:
        headers["Veltrano-Bridge-Key"] = key
    return (f"fetch('ipc://localhost/' + encodeURIComponent({json.dumps(command)}), "
            f"{{method: 'POST', headers: {json.dumps(headers)}}})"
            ".then(r => r.text().then(t => r.ok ? JSON.parse(t) : Promise.reject(JSON.parse(t))))")


def raw_ipc_answer_js(command: str, key, args=None) -> str:
    """The same request, resolving with the answer's status and text."""
    return raw_ipc_js(command, key, args).split(".then(")[0] + \
        ".then(r => r.text().then(t => [r.status, t]))"


# What a page's own request on the ipc scheme gets, key or no key: the
# scheme is not registered on this platform, so the web view fails the
# request itself (a TypeError) and the application never sees it.
REQUEST_FAILS = {"state": "rejected", "error": "Error: Load failed"}


def raw_message_js(command: str, key, origin: str, args=None) -> str:
    """A message to the bridge's message handler made by page script itself."""
    message = {"cmd": command, "origin": origin, "args": args or {}}
    if key is not None:
        message["key"] = key
    return ("(window.webkit && window.webkit.messageHandlers.veltranoBridge"
            f" ? window.webkit.messageHandlers.veltranoBridge.postMessage({json.dumps(json.dumps(message))})"
            ".then(t => { const e = JSON.parse(t); return e.ok ? e.value : Promise.reject(e.error); })"
            " : Promise.reject('no message handler here'))")


_KEY_IN_SCRIPT = re.compile(rb'const bridgeKey = "([0-9a-zA-Z.\-:+=^!/*?&<>()\[\]{}@%$#]{20})";')


def bridge_key_of(pid: int) -> str:
    """This run's key, read from the prepared bridge script in the
    application's memory."""
    found = set()
    with open(f"/proc/{pid}/maps") as maps, open(f"/proc/{pid}/mem", "rb", 0) as mem:
        for line in maps:
            fields = line.split()
            if "rw" not in fields[1] or (len(fields) > 5 and fields[5].startswith("/")):
                continue
            start, end = (int(x, 16) for x in fields[0].split("-"))
            if end - start > 512 * 1024 * 1024:
                continue
            try:
                mem.seek(start)
                chunk = mem.read(end - start)
            except (OSError, ValueError, OverflowError):
                continue
            found.update(m.group(1).decode() for m in _KEY_IN_SCRIPT.finditer(chunk))
    if len(found) != 1:
        raise AssertionError(f"expected one bridge key in memory, found {len(found)}")
    return found.pop()
