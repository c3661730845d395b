"""A recording handler for addresses opened outside the application.

It is registered the way a desktop registers a browser: a .desktop entry in
XDG_DATA_HOME/applications and defaults in XDG_CONFIG_HOME/mimeapps.list, so
the real /usr/bin/xdg-open starts it. It appends each argument list it gets to
a file, and can be told to linger, like a browser that keeps running."""

import json
import pathlib
import subprocess
import sys

from .profile import Profile
from .waiting import wait_until

DESKTOP_ID = "vel-e2e-recorder.desktop"
HANDLED_TYPES = (
    "x-scheme-handler/https",
    "x-scheme-handler/http",
    "x-scheme-handler/mailto",
    "x-scheme-handler/tel",
    "x-scheme-handler/file",
    "text/html",
)

RECORDER = """#!/usr/bin/python3
# Records one start of the handler; sleeps first if a delay is set.
import fcntl, json, os, sys, time
here = os.path.dirname(os.path.abspath(__file__))
try:
    with open(os.path.join(here, "delay")) as f:
        time.sleep(float(f.read().strip() or 0))
except FileNotFoundError:
    pass
with open(os.path.join(here, "opened.jsonl"), "a") as f:
    fcntl.flock(f, fcntl.LOCK_EX)
    # The toolkit's drawing variables, which say whose environment it got.
    env = {k: v for k, v in os.environ.items() if k.startswith(("GSK_", "GDK_", "WEBKIT_"))}
    # The desktop's token for coming to the front, if the opener passed one on.
    activation = {k: os.environ[k] for k in ("DESKTOP_STARTUP_ID", "XDG_ACTIVATION_TOKEN")
                  if k in os.environ}
    f.write(json.dumps({"argv": sys.argv[1:], "pid": os.getpid(), "time": time.time(),
                        "env": env, "activation": activation}) + "\\n")
"""


class RecordingOpener:
    def __init__(self, profile: Profile):
        self.folder = profile.root / "opener"
        self.folder.mkdir(parents=True, exist_ok=True)
        self.script = self.folder / "record-open"
        self.script.write_text(RECORDER)
        self.script.chmod(0o755)
        self.record = self.folder / "opened.jsonl"

        applications = profile.data / "applications"
        applications.mkdir(parents=True, exist_ok=True)
        (applications / DESKTOP_ID).write_text(
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=E2E address recorder\n"
            f"Exec={self.script} %u\n"
            f"MimeType={';'.join(HANDLED_TYPES)};\n"
            "NoDisplay=true\n")
        defaults = "".join(f"{kind}={DESKTOP_ID}\n" for kind in HANDLED_TYPES)
        (profile.config / "mimeapps.list").write_text(
            "[Default Applications]\n" + defaults + "\n[Added Associations]\n" + defaults)

    def set_delay(self, seconds: float):
        """Make every later start of the handler sleep first (0 to stop)."""
        (self.folder / "delay").write_text(str(seconds))

    def starts(self) -> list[dict]:
        if not self.record.exists():
            return []
        return [json.loads(line) for line in self.record.read_text().splitlines() if line]

    def opened(self) -> list[str]:
        """The address of each start, in order (the handler's first argument)."""
        return [start["argv"][0] if start["argv"] else "" for start in self.starts()]

    def wait_opened(self, count: int = 1, timeout: float = 15) -> list[str]:
        return wait_until(lambda: len(self.opened()) >= count and self.opened(), timeout,
                          f"{count} address(es) opened outside", self.opened)
