"""One launch of a program under test, driven like a user would: real X
input through xdotool, closing through the window manager protocol."""

import os
import pathlib
import signal
import subprocess
import time
from typing import Optional, Sequence

from . import processes, x11
from .waiting import wait_until

# Inside a private mount namespace the system CA bundle is replaced by one that
# also holds the test CA; the program then checks certificates as usual.
_TRUSTED_EXEC = 'mount --bind "$0" /etc/ssl/certs/ca-certificates.crt && exec "$@"'


def trusted_argv(bundle: pathlib.Path, argv: Sequence[str]) -> list[str]:
    return ["unshare", "--mount", "--propagation", "private", "--",
            "/bin/sh", "-c", _TRUSTED_EXEC, str(bundle), *argv]


def xdotool(*args: str, display: str, timeout: float = 20) -> str:
    done = subprocess.run(["xdotool", *args], env={"DISPLAY": display, "PATH": os.environ["PATH"]},
                          capture_output=True, text=True, timeout=timeout)
    if done.returncode != 0 and args[0] != "search":  # search exits 1 when nothing matches
        raise RuntimeError(f"xdotool {' '.join(args)}: {done.stderr.strip()}")
    return done.stdout


def visible_windows(display: str, name: Optional[str] = None, pid: Optional[int] = None) -> list[int]:
    """Mapped top-level windows, optionally only those of one process or
    with exactly one title."""
    return [w["id"] for w in x11.top_level_windows(display)
            if not w["override_redirect"]  # popups are no windows a user manages
            and (pid is None or w["pid"] == pid) and (name is None or w["name"] == name)]


class App:
    def __init__(self, argv: Sequence[str], env: dict, logs: pathlib.Path, tag: str,
                 display: str, trust_bundle: Optional[pathlib.Path]):
        self.argv = list(argv)
        if "/" in self.argv[0]:  # it starts in its log folder: a relative path would miss
            self.argv[0] = os.path.abspath(self.argv[0])
        self.env, self.tag, self.display = env, tag, display
        logs.mkdir(parents=True, exist_ok=True)
        self.stdout_path, self.stderr_path = logs / "stdout.txt", logs / "stderr.txt"
        command = trusted_argv(trust_bundle, self.argv) if trust_bundle else self.argv
        with open(self.stdout_path, "wb") as out, open(self.stderr_path, "wb") as err:
            # Started in its log folder, so that nothing (a core file) lands in the tree.
            self.process = subprocess.Popen(command, env=env, stdout=out, stderr=err, cwd=logs,
                                            stdin=subprocess.DEVNULL, start_new_session=True)
        self.started = time.monotonic()
        self.pid = self.process.pid  # unshare and sh exec: this is the program itself
        self._seen_helpers: set[int] = set()
        self._window: Optional[int] = None

    # -- process ----------------------------------------------------------
    def running(self) -> bool:
        return self.process.poll() is None

    def wait_exit(self, timeout: float = 20) -> int:
        """The exit status; a negative number is the signal that ended it."""
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            # Say whether the window went away (an exit that hangs) or not (a
            # close that was ignored): the two are different faults.
            mapped = self._window is not None and self._window in visible_windows(self.display)
            raise TimeoutError(
                f"{self.argv[0]} still running {timeout}s later; its window {self._window} is "
                f"{'still shown' if mapped else 'gone'}; windows on the display: "
                f"{x11.top_level_windows(self.display)}") from None

    def ensure_running(self) -> None:
        """Raise, with the end of its error output, if the program has ended."""
        if not self.running():
            raise RuntimeError(f"{self.argv[0]} exited with {self.process.returncode}; "
                               f"stderr:\n{self.stderr()[-2000:]}")

    def stdout(self) -> str:
        return self.stdout_path.read_text(errors="replace")

    def stderr(self) -> str:
        return self.stderr_path.read_text(errors="replace")

    def tree(self) -> list[int]:
        return processes.descendants(self.pid) if self.running() else []

    def webkit_processes(self) -> list[tuple[int, str]]:
        """Web-view helper processes of this launch still alive, found by the
        launch's tag so that re-parented helpers are found too."""
        found = processes.webkit_helpers(set(self.tree()) | set(processes.tagged(self.tag)))
        self._seen_helpers.update(pid for pid, _ in found)
        return found

    def kill(self):
        if self.running():
            try:
                os.killpg(self.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.process.wait(10)

    # -- window -----------------------------------------------------------
    def windows(self) -> list[int]:
        return visible_windows(self.display, pid=self.pid)

    def window(self, timeout: float = 30) -> int:
        """The program's visible top-level window (waits for it to map)."""
        if self._window is None:
            def find():
                self.ensure_running()
                return self.windows() or None
            self._window = wait_until(find, timeout, f"window of pid {self.pid}")[0]
        return self._window

    def title(self) -> str:
        wid = self.window()
        return next((w["name"] for w in x11.top_level_windows(self.display) if w["id"] == wid), "")

    def geometry(self) -> dict:
        """x, y, width, height of the window as X reports them."""
        text = xdotool("getwindowgeometry", "--shell", str(self.window()), display=self.display)
        values = dict(line.split("=", 1) for line in text.split())
        return {k.lower(): int(v) for k, v in values.items() if k in ("X", "Y", "WIDTH", "HEIGHT")}

    def focus(self):
        xdotool("windowfocus", "--sync", str(self.window()), display=self.display)

    def resize(self, width: int, height: int):
        xdotool("windowsize", "--sync", str(self.window()), str(width), str(height),
                display=self.display)

    def key(self, *keys: str):
        """Real key presses (XTEST) into the focused window, e.g. key("ctrl+r")."""
        self.focus()
        xdotool("key", "--clearmodifiers", *keys, display=self.display)

    def type(self, text: str):
        self.focus()
        xdotool("type", "--delay", "20", text, display=self.display)

    def click(self, x: int, y: int, button: int = 1, modifiers: Sequence[str] = ()):
        """A real pointer click at window-relative x, y, with keys held."""
        self.focus()
        xdotool("mousemove", "--window", str(self.window()), "--sync", str(x), str(y),
                display=self.display)
        for key in modifiers:
            xdotool("keydown", key, display=self.display)
        try:
            xdotool("click", str(button), display=self.display)
        finally:
            for key in reversed(modifiers):
                xdotool("keyup", key, display=self.display)

    def close(self, grace: float = 10):
        """Close the window as a window manager does for the close button,
        and wait for it to go. A window still shown after `grace` seconds
        has its program's stacks recorded; the caller's own wait for the
        exit decides the test."""
        window = self.window()
        x11.request_close(self.display, window)
        gone = lambda: not self.running() or window not in self.windows()  # noqa: E731
        try:
            wait_until(gone, grace, "the window to close")
        except TimeoutError:
            print(f"warning: {self.argv[0]} ignored WM_DELETE_WINDOW for {grace}s")
            self.record_stacks()

    def record_stacks(self) -> Optional[pathlib.Path]:
        """Every thread's stack of the program, next to its logs: what a
        window that will not close is busy with."""
        if not self.running():
            return None
        path = self.stderr_path.with_name("stacks.txt")
        try:
            done = subprocess.run(["gdb", "-p", str(self.pid), "-batch", "-nx",
                                   "-ex", "thread apply all bt 30"],
                                  capture_output=True, text=True, timeout=60)
        except (OSError, subprocess.TimeoutExpired) as error:
            print(f"warning: no stacks of {self.argv[0]}: {error}")
            return None
        path.write_text(done.stdout + done.stderr)
        print(f"stacks of {self.argv[0]} (pid {self.pid}) written to {path}")
        return path
