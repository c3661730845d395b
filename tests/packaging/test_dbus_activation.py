"""The installed desktop entry is D-Bus activatable: a launcher that follows
DBusActivatable=true starts the program by calling
org.freedesktop.Application.Activate on a bus that only knows the installed
service file, and sees the program's one window."""
import os
import shutil
import signal
import subprocess
import sys
import time
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))
from rig.app import visible_windows  # noqa: E402
from rig.display import Xvfb  # noqa: E402
from rig.waiting import wait_until  # noqa: E402

BUILD = Path(os.environ.get("VELTRANO_BUILD_DIR", Path(__file__).resolve().parents[2] / "build" / "ci"))
IDENTIFIER = "ai.veltrano.app"
OBJECT_PATH = "/" + IDENTIFIER.replace(".", "/")
BASE_PATH = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"

pytestmark = [
    pytest.mark.skipif(not (BUILD / "veltrano-ai").exists(),
                       reason="the application is not built in " + str(BUILD)),
    pytest.mark.skipif(any(shutil.which(tool) is None for tool in ("Xvfb", "dbus-daemon", "gdbus")),
                       reason="Xvfb, dbus-daemon and gdbus are needed (scripts/install-deps.sh --tests)"),
]

BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path={socket}</listen>
  <auth>EXTERNAL</auth>
  <servicedir>{services}</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


@pytest.fixture(scope="module")
def installed(tmp_path_factory):
    prefix = tmp_path_factory.mktemp("prefix")
    subprocess.run(["cmake", "--install", str(BUILD), "--prefix", str(prefix)], check=True,
                   stdout=subprocess.DEVNULL)
    return prefix


class Desktop:
    """An X display and a private session bus whose only services are the
    installed ones, as a desktop session would have them."""

    def __init__(self, folder: Path, services: Path):
        self.xvfb = Xvfb()
        home = folder / "home"
        for sub in ("data", "config", "cache", "state", "runtime"):
            (home / sub).mkdir(parents=True)
        (home / "runtime").chmod(0o700)
        socket = folder / "bus"
        config = folder / "bus.conf"
        config.write_text(BUS_CONFIG.format(socket=socket, services=services))
        self.address = f"unix:path={socket}"
        # The bus starts the program with its own environment.
        self.env = {
            "PATH": BASE_PATH, "LANG": "C.UTF-8", "DISPLAY": self.xvfb.display,
            "GTK_A11Y": "none", "NO_AT_BRIDGE": "1", "HOME": str(home),
            "XDG_DATA_HOME": str(home / "data"), "XDG_CONFIG_HOME": str(home / "config"),
            "XDG_CACHE_HOME": str(home / "cache"), "XDG_STATE_HOME": str(home / "state"),
            "XDG_RUNTIME_DIR": str(home / "runtime"), "DBUS_SESSION_BUS_ADDRESS": self.address,
        }
        self.log = open(folder / "bus-and-program.log", "wb")
        self.bus = subprocess.Popen(["dbus-daemon", "--nofork", "--nopidfile", f"--config-file={config}"],
                                    env=self.env, stdout=self.log, stderr=self.log)
        wait_until(lambda: socket.exists(), 10, "the session bus's socket")

    def gdbus(self, *args: str, timeout: int = 60) -> str:
        done = subprocess.run(["gdbus", "call", "--session", *args], env=self.env, capture_output=True,
                              text=True, timeout=timeout)
        assert done.returncode == 0, done.stderr
        return done.stdout.strip()

    def activate(self, token: str) -> str:
        # What a launcher sends: platform data with the activation token.
        return self.gdbus("--dest", IDENTIFIER, "--object-path", OBJECT_PATH, "--method",
                          "org.freedesktop.Application.Activate",
                          f"{{'activation-token': <'{token}'>, 'desktop-startup-id': <'{token}'>}}",
                          "--timeout", "60")

    def owner_pid(self) -> int:
        answer = self.gdbus("--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
                            "--method", "org.freedesktop.DBus.GetConnectionUnixProcessID", IDENTIFIER)
        return int(answer.strip("(),").split()[-1])

    def stop(self, pids):
        for pid in pids:
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        self.bus.terminate()
        self.bus.wait(10)
        self.xvfb.stop()
        self.log.close()


def test_activation_over_d_bus_starts_the_program_with_its_one_window_and_raises_it_again(
        installed, tmp_path):
    entry = (installed / "share" / "applications" / f"{IDENTIFIER}.desktop").read_text()
    assert "DBusActivatable=true\n" in entry
    assert "Exec=veltrano-ai\n" in entry  # for launchers that do not activate over D-Bus
    services = installed / "share" / "dbus-1" / "services"
    service = (services / f"{IDENTIFIER}.service").read_text()
    assert f"Name={IDENTIFIER}\n" in service
    assert f"Exec={installed}/bin/veltrano-ai\n" in service

    desktop = Desktop(tmp_path, services)
    pids = []
    try:
        assert desktop.activate("first-activation") == "()"
        pid = desktop.owner_pid()
        pids.append(pid)
        windows = wait_until(lambda: visible_windows(desktop.xvfb.display, pid=pid), 60,
                             "the program's window")
        assert len(windows) == 1
        # Activated again (a second click in the launcher): the same process
        # answers and makes no second window.
        assert desktop.activate("second-activation") == "()"
        assert desktop.owner_pid() == pid
        time.sleep(1)  # a second window, if one were made, would be mapped by now
        assert visible_windows(desktop.xvfb.display, pid=pid) == windows
    finally:
        desktop.stop(pids)
