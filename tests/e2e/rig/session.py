"""Everything one test runs in: its own session bus, profile and recording
opener, on the shared display and web world, plus the launches it makes.
Closing the session ends every process it started."""

import os
import pathlib
import subprocess
import uuid
from typing import Optional, Sequence

from . import processes, sanitizers
from .app import App, visible_windows
from .bus import SessionBus
from .hosts import APP_URL
from .opener import RecordingOpener
from .profile import Profile

BASE_PATH = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"


class Session:
    def __init__(self, folder: pathlib.Path, display: str, world, proxy, pki,
                 product: Optional[str], reference: Optional[str]):
        self.folder, self.display = folder, display
        self.world, self.proxy, self.pki = world, proxy, pki
        self.product, self.reference = product, reference
        self.tag = uuid.uuid4().hex
        self.profile = Profile(folder / "profile")
        self.profiles = [self.profile]
        self.opener = RecordingOpener(self.profile)
        self.apps: list[App] = []
        self.bus = SessionBus(self.env())

    def env(self, profile: Optional[Profile] = None, **overrides) -> dict:
        """A clean environment: nothing of the machine's own session leaks in.
        An override of None removes the variable."""
        env = {
            "PATH": BASE_PATH,
            "LANG": "C.UTF-8",
            "DISPLAY": self.display,
            "GTK_A11Y": "none",
            "NO_AT_BRIDGE": "1",
            "https_proxy": self.proxy.url,
            "http_proxy": self.proxy.url,
            "VEL_E2E_TAG": self.tag,
            **sanitizers.env(),
            **(profile or self.profile).env(),
        }
        if getattr(self, "bus", None) is not None:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus.address
        for name, value in overrides.items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
        return env

    def launch(self, argv: Sequence[str], profile: Optional[Profile] = None, trust: bool = True,
               **env_overrides) -> App:
        logs = self.folder / f"launch-{len(self.apps) + 1}"
        app = App(argv, self.env(profile, **env_overrides), logs, self.tag, self.display,
                  self.pki.trust_bundle if trust else None)
        self.apps.append(app)
        return app

    def launch_product(self, **kwargs) -> App:
        if not self.product or not os.access(self.product, os.X_OK):
            raise FileNotFoundError(f"the application is not built: {self.product}")
        return self.launch([self.product], **kwargs)

    def launch_reference(self, url: str = APP_URL, **kwargs) -> App:
        if not self.reference or not os.access(self.reference, os.X_OK):
            raise FileNotFoundError(f"webkit-reference is not built: {self.reference}")
        return self.launch([self.reference, url], **kwargs)

    def new_profile(self, name: str) -> Profile:
        profile = Profile(self.folder / name)
        self.profiles.append(profile)
        return profile

    def run(self, argv: Sequence[str], timeout: float = 30, **env_overrides):
        """Run a short command inside this session's environment."""
        return subprocess.run(argv, env=self.env(**env_overrides), capture_output=True,
                              text=True, timeout=timeout)

    def visible_windows(self, name: Optional[str] = None) -> list[int]:
        return visible_windows(self.display, name=name)

    def screenshot(self, path: pathlib.Path) -> bool:
        path.parent.mkdir(parents=True, exist_ok=True)
        done = subprocess.run(["import", "-display", self.display, "-window", "root", str(path)],
                              capture_output=True, timeout=30)
        return done.returncode == 0 and path.exists()

    def close(self) -> list[tuple[int, str]]:
        """End everything; return what was still alive besides the launches
        themselves (helpers, bus-activated services), for the record."""
        for app in self.apps:
            app.kill()
        self.bus.stop()
        leftovers = [(pid, processes.program_name(pid)) for pid in processes.tagged(self.tag)]
        processes.kill_all(pid for pid, _ in leftovers)
        self._unmount_leftovers()
        for profile in self.profiles:
            profile.remove_runtime()
        return leftovers

    def _unmount_leftovers(self):
        """Bus-activated services may mount below the runtime folders (the
        document portal's FUSE mount); detach them so the folders can go."""
        prefixes = tuple(str(folder.resolve()) + "/" for folder in
                         (self.folder, *(profile.runtime for profile in self.profiles)))
        with open("/proc/self/mounts") as mounts:
            points = [line.split()[1] for line in mounts]
        for point in sorted((p for p in points if p.startswith(prefixes)), reverse=True):
            subprocess.run(["umount", "-l", point], capture_output=True)
