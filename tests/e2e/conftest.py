"""Fixtures of the end-to-end rig.

Per run: a test CA and server certificate, one X server, the local web world
(HTTPS + HTTP, virtual hosts) and the forward proxy in front of it.
Per test (`rig`): a private session bus, an isolated profile with a recording
opener, and every program the test launches; all of it ends with the test,
and a failing test leaves a screenshot and the programs' output behind."""

import os
import pathlib
import shutil
import subprocess
import time

import pytest

from rig import processes, sanitizers
from rig.certs import make_pki
from rig.display import Xvfb
from rig.proxy import ForwardProxy
from rig.server import WebWorld
from rig.session import Session

HERE = pathlib.Path(__file__).resolve().parent
SOURCE_DIR = HERE.parents[1]
ARTIFACTS = pathlib.Path(os.environ.get("VEL_E2E_ARTIFACTS")
                         or f"/tmp/veltrano-e2e-artifacts/{time.strftime('%Y%m%d-%H%M%S')}")


def _program(variable: str, default: pathlib.Path) -> tuple[str, bool]:
    """The program's path and whether the caller named it explicitly."""
    return os.environ.get(variable) or str(default), variable in os.environ


def pytest_sessionstart(session):
    # WebKit takes such a file for a Flatpak sandbox and misbehaves as root.
    if os.path.exists("/.flatpak-info"):
        pytest.exit("/.flatpak-info exists on this machine: WebKit would believe it runs in "
                    "Flatpak; remove it before running the end-to-end tests", returncode=3)
    if os.geteuid() != 0:
        pytest.exit("the end-to-end rig runs as root (it trusts the test CA inside a private "
                    "mount namespace made with unshare -m)", returncode=3)
    for tool in ("Xvfb", "xdotool", "dbus-daemon", "openssl", "unshare", "import", "xdpyinfo",
                 "xdg-open"):
        if shutil.which(tool) is None:
            pytest.exit(f"the end-to-end rig needs {tool}", returncode=3)


def pytest_collection_modifyitems(items):
    # The long tests first: on parallel workers, one started last would
    # leave the others idle while it runs.
    items.sort(key=lambda item: item.get_closest_marker("long") is None)


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    report = outcome.get_result()
    setattr(item, f"rep_{report.when}", report)


def pytest_terminal_summary(terminalreporter):
    if ARTIFACTS.exists() and any(ARTIFACTS.iterdir()):
        terminalreporter.write_line(f"e2e artifacts of failed tests (screenshots, output): "
                                    f"{ARTIFACTS}")


@pytest.fixture(scope="session")
def pki(tmp_path_factory):
    return make_pki(tmp_path_factory.mktemp("pki"))


@pytest.fixture(scope="session")
def world(pki):
    world = WebWorld(HERE / "sites", pki.server_cert, pki.server_key).start()
    yield world
    world.stop()


@pytest.fixture(scope="session")
def proxy(world):
    proxy = ForwardProxy(world.https_port, world.http_port).start()
    yield proxy
    proxy.stop()


@pytest.fixture(scope="session")
def xserver():
    server = Xvfb()
    yield server
    server.stop()


@pytest.fixture(scope="session")
def product_path():
    return _program("VELTRANO_BIN", SOURCE_DIR / "build/ci/veltrano-ai")


@pytest.fixture(scope="session")
def reference_path():
    return _program("VELTRANO_REFERENCE_BIN", SOURCE_DIR / "build/ci/webkit-reference")


def _require(program: tuple[str, bool], what: str):
    path, named = program
    if not os.access(path, os.X_OK):
        message = f"{what} not found at {path}"
        if named:
            pytest.fail(message)  # asked for by the caller (ctest): a missing build is a fault
        pytest.skip(message + " (build it, or set its variable)")


@pytest.fixture
def rig(request, tmp_path, xserver, world, proxy, pki, product_path, reference_path):
    world.reset()
    proxy.reset()
    # The pointer starts in a corner, away from where the last test left it.
    subprocess.run(["xdotool", "mousemove", "1919", "1079"],
                   env={"DISPLAY": xserver.display, "PATH": os.environ["PATH"]}, timeout=10)
    session = Session(tmp_path, xserver.display, world, proxy, pki,
                      product_path[0], reference_path[0])
    reported_before = set(sanitizers.reports())
    yield session
    failed = any(getattr(request.node, f"rep_{when}", None) is not None
                 and getattr(request.node, f"rep_{when}").failed for when in ("setup", "call"))
    if failed:
        folder = ARTIFACTS / request.node.nodeid.replace("/", "_").replace("::", "__")
        session.screenshot(folder / "screen.png")
        for index, app in enumerate(session.apps, 1):
            for log in (app.stdout_path, app.stderr_path, app.stderr_path.with_name("stacks.txt")):
                if log.exists():
                    shutil.copy(log, folder / f"launch-{index}-{log.name}")
        print(f"\nartifacts: {folder}")
    session.close()
    new_reports = {name: text for name, text in sanitizers.reports().items()
                   if name not in reported_before}
    if new_reports:
        pytest.fail("sanitizer reports:\n" + "\n".join(
            f"== {name}\n{text[-6000:]}" for name, text in new_reports.items()), pytrace=False)


@pytest.fixture
def product(product_path):
    _require(product_path, "the application (VELTRANO_BIN)")
    return product_path[0]


@pytest.fixture
def reference(reference_path):
    _require(reference_path, "webkit-reference (VELTRANO_REFERENCE_BIN)")
    return reference_path[0]
