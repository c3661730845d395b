"""Start-up figures of one launch: time from launch to the hosted page's
`load` beacon, and the proportional memory (PSS) of the whole process tree at
that moment. Runs outside pytest too (bench/startup/compare.py)."""

import contextlib
import dataclasses
import pathlib
import shutil
import tempfile
from typing import Callable, Iterator, Sequence

from . import processes
from .certs import make_pki
from .display import Xvfb
from .hosts import APP_HOST, APP_URL
from .proxy import ForwardProxy
from .server import WebWorld
from .session import Session

SITES = pathlib.Path(__file__).resolve().parents[1] / "sites"


@dataclasses.dataclass
class Figures:
    load_seconds: float
    pss_mib: float
    processes: dict  # program name -> PSS in MiB, summed over processes of that name


def measure_launch(session: Session, argv: Sequence[str], timeout: float = 90) -> Figures:
    """Launch argv in a fresh session, wait for the top document of the
    hosted application to beacon `load`, take the figures, close the window."""
    app = session.launch(argv)
    try:
        load = session.world.wait_for_beacon(lambda b: b["top"], event="load", host=APP_HOST,
                                             timeout=timeout, after=app.started,
                                             guard=app.ensure_running)
        tree = [app.pid, *processes.descendants(app.pid)]
        by_name: dict[str, float] = {}
        for pid in tree:
            name = processes.program_name(pid) or "?"
            by_name[name] = by_name.get(name, 0.0) + processes.pss_kib(pid) / 1024
        figures = Figures(load.time - app.started, sum(by_name.values()), by_name)
        app.close()
        try:
            app.wait_exit(30)
        except Exception:  # the figures stand; the launch is ended below
            print(f"warning: {argv[0]} did not exit after its window was closed")
        return figures
    finally:
        app.kill()


@contextlib.contextmanager
def standalone_world(one_at_a_time: bool = True) -> Iterator[Callable[[], Session]]:
    """The rig without pytest: CA, web world, proxy and X server for the
    duration of the block; each call of the factory gives a fresh session.
    One at a time (the default), a new session first ends the previous one
    and clears the web world; otherwise sessions run side by side, each
    program on a host of its own."""
    root = pathlib.Path(tempfile.mkdtemp(prefix="vel-measure-"))
    pki = make_pki(root / "pki")
    world = WebWorld(SITES, pki.server_cert, pki.server_key).start()
    proxy = ForwardProxy(world.https_port, world.http_port).start()
    xserver = Xvfb()
    sessions: list[Session] = []

    def new_session() -> Session:
        if one_at_a_time:
            if sessions:
                sessions[-1].close()  # nothing of the previous launch runs on
            world.reset()
            proxy.reset()
        session = Session(root / f"session-{len(sessions) + 1}", xserver.display, world, proxy,
                          pki, None, None)
        sessions.append(session)
        return session
    try:
        yield new_session
    finally:
        for session in sessions:
            session.close()
        xserver.stop()
        proxy.stop()
        world.stop()
        shutil.rmtree(root, ignore_errors=True)


REFERENCE_URL = APP_URL
