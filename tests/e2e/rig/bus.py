"""A private D-Bus session bus, ended by its PID (never the machine's bus)."""

import os
import signal
import subprocess


class SessionBus:
    def __init__(self, env: dict):
        out = subprocess.run(
            ["dbus-daemon", "--session", "--fork", "--nopidfile", "--print-address=1",
             "--print-pid=1"],
            env=env, capture_output=True, text=True, check=True, timeout=10).stdout.split()
        self.address, self.pid = out[0], int(out[1])

    def stop(self):
        try:
            os.kill(self.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
