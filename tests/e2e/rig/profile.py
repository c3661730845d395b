"""An isolated user: HOME and the XDG base directories in one folder, so a
launch never sees or leaves anything in the machine's own profile. A profile
outlives a launch, so two launches can share one (cookie persistence)."""

import os
import pathlib


class Profile:
    def __init__(self, root: pathlib.Path):
        self.root = root
        self.home = root / "home"
        self.data = root / "home/.local/share"
        self.config = root / "home/.config"
        self.cache = root / "home/.cache"
        self.state = root / "home/.local/state"
        self.runtime = root / "runtime"
        for folder in (self.home, self.data, self.config, self.cache, self.state):
            folder.mkdir(parents=True, exist_ok=True)
        self.runtime.mkdir(mode=0o700, parents=True, exist_ok=True)
        os.chmod(self.runtime, 0o700)  # mkdir's mode is subject to the umask

    def env(self) -> dict:
        return {
            "HOME": str(self.home),
            "XDG_DATA_HOME": str(self.data),
            "XDG_CONFIG_HOME": str(self.config),
            "XDG_CACHE_HOME": str(self.cache),
            "XDG_STATE_HOME": str(self.state),
            "XDG_RUNTIME_DIR": str(self.runtime),
        }
