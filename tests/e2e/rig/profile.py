"""An isolated user: HOME and the XDG base directories in one folder, so a
launch never sees or leaves anything in the machine's own profile. A profile
outlives a launch, so two launches can share one (cookie persistence).

The runtime folder is not inside the profile's folder but a short one of its
own under /tmp: the web view's sandbox puts Unix sockets there, whose paths
may be at most 107 bytes, and a test's folder under pytest-xdist's base is
already long enough to pass that. The profile's folder links to it."""

import os
import pathlib
import shutil
import tempfile


class Profile:
    def __init__(self, root: pathlib.Path):
        self.root = root
        self.home = root / "home"
        self.data = root / "home/.local/share"
        self.config = root / "home/.config"
        self.cache = root / "home/.cache"
        self.state = root / "home/.local/state"
        for folder in (self.home, self.data, self.config, self.cache, self.state):
            folder.mkdir(parents=True, exist_ok=True)
        link = root / "runtime"
        if link.is_symlink():
            self.runtime = pathlib.Path(os.readlink(link))
        else:
            self.runtime = pathlib.Path(tempfile.mkdtemp(prefix="vel-run-", dir="/tmp"))  # mode 0700
            link.symlink_to(self.runtime)

    def remove_runtime(self):
        """Removes the runtime folder (the profile's own folder goes with the
        test's)."""
        shutil.rmtree(self.runtime, ignore_errors=True)

    def env(self) -> dict:
        return {
            "HOME": str(self.home),
            "XDG_DATA_HOME": str(self.data),
            "XDG_CONFIG_HOME": str(self.config),
            "XDG_CACHE_HOME": str(self.cache),
            "XDG_STATE_HOME": str(self.state),
            "XDG_RUNTIME_DIR": str(self.runtime),
        }
