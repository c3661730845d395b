"""A private Wayland compositor: weston's headless back end, drawing with
pixman so that it can take screenshots.

Its socket lives in the runtime folder of the profile that the launches use,
as in a desktop session: WebKit's sandbox hands the helper processes the
socket at $XDG_RUNTIME_DIR/$WAYLAND_DISPLAY and nowhere else. Without X there
is no window list to read, so the compositor logs the protocol traffic; the
requests that clients make of their top-level windows (title, application id,
window geometry, minimum size) are read back from that log."""

import os
import pathlib
import re
import signal
import subprocess
from typing import Optional

from .waiting import wait_until

SOCKET = "wayland-vel"
# weston 10 writes "client 0x55d0 rq xdg_toplevel@15.set_title(...)"; weston 14
# adds the client's process between them: "client 0x55d0 (PID 9891) rq ...".
_REQUEST = re.compile(
    r"\]\[proto\] client (?P<client>0x[0-9a-f]+)(?: \(PID \d+\))? rq (?P<object>xdg_\w+)@\d+\."
    r"(?P<request>set_title|set_app_id|set_window_geometry|set_min_size|destroy)\((?P<args>.*)\)$")


def _arguments(text: str):
    text = text.strip()
    if text.startswith('"'):
        return text[1:-1]
    return tuple(int(part) for part in text.split(",") if part.strip())


def toplevel_requests_in(log: str) -> list[tuple[str, str, str, object]]:
    """(client, object, request, arguments) of every top-level window request
    in a protocol log, in order."""
    found = []
    for line in log.splitlines():
        match = _REQUEST.search(line)
        if match:
            found.append((match["client"], match["object"], match["request"],
                          _arguments(match["args"])))
    return found


# Every global a compositor offers, as weston logs the registry events it sends.
_GLOBAL = re.compile(r"\]\[proto\] client 0x[0-9a-f]+(?: \(PID \d+\))? ev "
                     r"wl_registry@\d+\.global\(\d+, \"(?P<name>\w+)\", \d+\)$")


def globals_in(log: str) -> set[str]:
    return {match["name"] for match in map(_GLOBAL.search, log.splitlines()) if match}


class Weston:
    def __init__(self, runtime: pathlib.Path, log: pathlib.Path, scale: int = 1,
                 width: int = 1920, height: int = 1080, x_display: Optional[str] = None):
        """Headless, or with `x_display` a window on that X server whose
        pointer and keyboard become the compositor's seat (the headless back
        end has no seat at all), with the kiosk shell: each client's window
        fills the output."""
        self.runtime, self.log = runtime, log
        self.socket = runtime / SOCKET
        log.parent.mkdir(parents=True, exist_ok=True)
        env = {"PATH": os.environ["PATH"], "XDG_RUNTIME_DIR": str(runtime)}
        backend = ["--backend=headless-backend.so"]
        if x_display is not None:
            env["DISPLAY"] = x_display
            backend = ["--backend=x11-backend.so", "--shell=kiosk-shell.so"]
        # --debug lets weston-screenshooter capture the output.
        self.process = subprocess.Popen(
            ["weston", *backend, "--use-pixman", f"--socket={SOCKET}",
             f"--width={width}", f"--height={height}", f"--scale={scale}", "--idle-time=0",
             "--no-config", "--debug", f"--log={log}", "--logger-scopes=log,proto"],
            env=env,
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True)
        try:
            wait_until(lambda: self.socket.exists() or self.process.poll() is not None, 20,
                       "weston's socket")
        except TimeoutError:
            self.stop()
            raise
        if self.process.poll() is not None:
            raise RuntimeError(f"weston exited with {self.process.returncode}: "
                               f"{log.read_text(errors='replace')[-2000:]}")

    def env(self) -> dict:
        """What a client needs to find the compositor, and no X display."""
        return {"WAYLAND_DISPLAY": SOCKET, "DISPLAY": None}

    def offered_globals(self) -> set[str]:
        """The interfaces the compositor has offered its clients."""
        return globals_in(self.log.read_text(errors="replace"))

    def toplevel_requests(self) -> list[tuple[str, str, str, object]]:
        """(client, object, request, arguments) of every top-level window
        request so far, in order."""
        return toplevel_requests_in(self.log.read_text(errors="replace"))

    def toplevels(self) -> list[dict]:
        """The top-level windows that clients created, with the last value of
        each property they set; a destroyed window is marked so."""
        windows: dict[str, dict] = {}
        for client, obj, request, args in self.toplevel_requests():
            if request == "set_title" and obj == "xdg_toplevel":
                windows.setdefault(client, {})["title"] = args
            elif request == "set_app_id":
                windows.setdefault(client, {})["app_id"] = args
            elif request == "set_min_size":
                windows.setdefault(client, {})["min_size"] = args
            elif request == "set_window_geometry":
                windows.setdefault(client, {})["geometry"] = args
            elif request == "destroy" and obj == "xdg_toplevel" and client in windows:
                windows[client]["destroyed"] = True
        return [dict(window, client=client) for client, window in windows.items()]

    def screenshot(self, path: pathlib.Path) -> Optional[pathlib.Path]:
        """The whole output as PNG (weston-screenshooter writes into its
        working folder under a dated name)."""
        folder = path.parent / "screenshooter"
        folder.mkdir(parents=True, exist_ok=True)
        done = subprocess.run(["weston-screenshooter"], cwd=folder, capture_output=True,
                              timeout=30, env={"PATH": os.environ["PATH"],
                                               "XDG_RUNTIME_DIR": str(self.runtime),
                                               "WAYLAND_DISPLAY": SOCKET})
        shots = sorted(folder.glob("*.png"))
        if done.returncode != 0 or not shots:
            return None
        shots[-1].replace(path)
        return path

    def stop(self):
        """End weston and the shell clients it started (its process group)."""
        if self.process.poll() is not None:
            return
        os.killpg(self.process.pid, signal.SIGTERM)
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait(10)
