"""A private X server (Xvfb) on a display number it picks itself."""

import os
import subprocess

from .waiting import wait_until


class Xvfb:
    def __init__(self, width: int = 1920, height: int = 1080):
        read_end, write_end = os.pipe()
        # -displayfd: the server takes the first free display and tells us
        # which, so parallel rigs never race for a number.
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as reader:
            number = reader.readline().strip()
        if not number:
            self.process.kill()
            raise RuntimeError("Xvfb did not start")
        self.display = f":{number}"
        wait_until(lambda: subprocess.run(["xdpyinfo", "-display", self.display],
                                          capture_output=True).returncode == 0,
                   10, f"X server {self.display}")

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
