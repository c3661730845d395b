"""The built package on a minimal Debian root of this machine's release, end to end.

Run by scripts/check-minimal-debian.sh inside a private mount namespace:
unpacks a fresh minbase root, installs the .deb into it with apt (without
recommended packages: what the package depends on must be enough), then
starts the installed program in that root under Xvfb. The end-to-end rig's
web world and proxy serve the hosted application; the root trusts the test
CA the way the rig does it (its own bundle plus the test CA, bound over the
bundle's path). Passes when the page loads; then shows that without the
test CA nothing loads, i.e. certificates were really checked."""

import argparse
import os
import pathlib
import shutil
import signal
import subprocess
import sys
import time
import uuid

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "e2e"))

from rig import processes  # noqa: E402
from rig.certs import make_pki  # noqa: E402
from rig.display import Xvfb  # noqa: E402
from rig.hosts import APP_HOST, APP_URL  # noqa: E402
from rig.proxy import ForwardProxy  # noqa: E402
from rig.server import WebWorld  # noqa: E402

BUNDLE = "etc/ssl/certs/ca-certificates.crt"
BUS = "run/veltrano-session-bus"


def run(argv, **kwargs):
    print("+", " ".join(str(a) for a in argv), flush=True)
    return subprocess.run([str(a) for a in argv], check=True, **kwargs)


def in_root(root, *argv, **kwargs):
    env = {"PATH": "/usr/sbin:/usr/bin:/sbin:/bin", "DEBIAN_FRONTEND": "noninteractive",
           "LANG": "C.UTF-8"}
    return run(["chroot", root, *argv], env=env, **kwargs)


# The session bus the desktop gives the program: no service files, so that
# nothing of this machine (its accessibility bus, portals) is started for a
# program that lives in another root.
BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:path={path}</listen><auth>EXTERNAL</auth>
<policy context="default"><allow send_destination="*" eavesdrop="true"/>
<allow eavesdrop="true"/><allow own="*"/></policy></busconfig>
"""


def prepare_root(work, pristine, mirror, release, downloads):
    root = work / "root"
    root.mkdir()
    run(["tar", "-xf", pristine, "-C", root])
    # The web view's sandbox (bubblewrap) remounts / : it must be a mount
    # point, as a real system's root is.
    run(["mount", "--bind", root, root])
    downloads.mkdir(parents=True, exist_ok=True)
    # The X server's socket folder, bound into the root before the server
    # starts; a fresh /tmp (a Debian 13 root's, say) has none yet.
    sockets = pathlib.Path("/tmp/.X11-unix")
    if not sockets.exists():
        sockets.mkdir()
        sockets.chmod(0o1777)
    for source, target, kind in [("/dev", "dev", "--rbind"), ("/sys", "sys", "--rbind"),
                                 ("/tmp/.X11-unix", "tmp/.X11-unix", "--bind"),
                                 (downloads, "var/cache/apt/archives", "--bind")]:
        (root / target).mkdir(parents=True, exist_ok=True)
        run(["mount", kind, source, root / target])
    run(["mount", "-t", "proc", "proc", root / "proc"])
    shutil.copy("/etc/resolv.conf", root / "etc/resolv.conf")
    (root / "etc/apt/sources.list").write_text(
        f"deb {mirror} {release} main\ndeb {mirror} {release}-updates main\n")
    return root


def install(root, deb):
    shutil.copy(deb, root / "tmp" / deb.name)
    in_root(root, "apt-get", "update", "-q")
    in_root(root, "apt-get", "install", "-y", "-q", "--no-install-recommends", f"/tmp/{deb.name}")
    listed = subprocess.run(["chroot", root, "dpkg-query", "-W", "-f=${Package}\n"],
                            capture_output=True, text=True, check=True).stdout.split()
    print(f"{len(listed)} packages installed in the root", flush=True)
    if not (root / BUNDLE).exists():
        raise SystemExit(f"the package brought no CA bundle: /{BUNDLE} is missing")


def link_pixels(screenshot):
    """Pixels in the default colour of an unvisited link."""
    done = subprocess.run(["convert", str(screenshot), "-fuzz", "12%", "-fill", "black",
                           "+opaque", "#0000ee", "-fill", "white", "-opaque", "#0000ee",
                           "-format", "%[fx:round(mean*w*h)]", "info:"],
                          capture_output=True, text=True, timeout=60, check=True)
    return int(done.stdout)


class Launch:
    def __init__(self, root, work, display, proxy, name):
        self.tag = uuid.uuid4().hex
        home = root / "tmp" / name
        (home / "runtime").mkdir(parents=True, mode=0o700)
        os.chmod(home / "runtime", 0o700)
        env = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "DISPLAY": display,
               "HOME": f"/tmp/{name}", "XDG_RUNTIME_DIR": f"/tmp/{name}/runtime",
               "DBUS_SESSION_BUS_ADDRESS": f"unix:path=/{BUS}", "GTK_A11Y": "none",
               "NO_AT_BRIDGE": "1", "https_proxy": proxy.url, "http_proxy": proxy.url,
               "VEL_E2E_TAG": self.tag}
        self.stderr_path = work / f"{name}.stderr.txt"
        with open(self.stderr_path, "wb") as err:
            self.process = subprocess.Popen(["/usr/sbin/chroot", root, "/usr/bin/veltrano-ai"], env=env,
                                            stdout=err, stderr=err, stdin=subprocess.DEVNULL,
                                            start_new_session=True)
        self.started = time.monotonic()

    def end(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait(10)
        processes.kill_all(processes.tagged(self.tag))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", type=pathlib.Path, required=True)
    parser.add_argument("--pristine", type=pathlib.Path, required=True)
    parser.add_argument("--mirror", required=True)
    parser.add_argument("--release", required=True, help="the Debian code name the root was made from")
    # To learn whether the package must depend on something: remove it by
    # force after the installation and see whether the page still shows.
    parser.add_argument("--remove", action="append", default=[])
    args = parser.parse_args()

    work = args.build / "minimal-run"
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    run(["cpack", "-G", "DEB", "-B", work / "deb"], cwd=args.build, stdout=subprocess.DEVNULL)
    deb = next((work / "deb").glob("veltrano-ai_*.deb"))

    # Downloaded packages are kept beside the cached root between runs.
    root = prepare_root(work, args.pristine, args.mirror, args.release,
                        args.pristine.parent / f"archives-{args.release}")
    install(root, deb)
    for package in args.remove:
        in_root(root, "dpkg", "--remove", "--force-depends", package)

    pki = make_pki(work / "pki")
    trusted = work / "root-bundle.crt"
    trusted.write_bytes((root / BUNDLE).read_bytes() + pki.ca_cert.read_bytes())
    world = WebWorld(HERE.parent / "e2e" / "sites", pki.server_cert, pki.server_key).start()
    proxy = ForwardProxy(world.https_port, world.http_port).start()
    xserver = Xvfb()
    (work / "bus.conf").write_text(BUS_CONFIG.format(path=root / BUS))
    bus = subprocess.run(["dbus-daemon", f"--config-file={work / 'bus.conf'}", "--fork",
                          "--nopidfile", "--print-pid=1"],
                         capture_output=True, text=True, check=True).stdout.split()[0]
    try:
        run(["mount", "--bind", trusted, root / BUNDLE])
        app = Launch(root, work, xserver.display, proxy, "trusted")
        try:
            load = world.wait_for_beacon(lambda b: b["top"] and b["href"] == APP_URL,
                                         event="load", host=APP_HOST, timeout=180)
            print(f"loaded {load['href']} over verified TLS in "
                  f"{load.time - app.started:.1f} s: content "
                  f"{load['innerWidth']}x{load['innerHeight']}, desktop flag "
                  f"{load['flagAtStart']}", flush=True)
            assert (load["innerWidth"], load["innerHeight"]) == (1280, 820), load.data
            assert load["flagAtStart"] is True, load.data
            # Shown, not only loaded: the start page's links are on the screen.
            shot = work / "minimal-root.png"
            deadline = time.monotonic() + 30
            while True:
                subprocess.run(["import", "-display", xserver.display, "-window", "root",
                                str(shot)], timeout=30, check=True)
                if link_pixels(shot) > 100:
                    break
                assert time.monotonic() < deadline, f"the page was not drawn: {shot}"
                time.sleep(1)
        except Exception:
            print(app.stderr_path.read_text(errors="replace")[-4000:], file=sys.stderr)
            raise
        finally:
            app.end()

        # The root's own bundle alone: the test server's certificate is
        # refused, so the page never gets a request.
        run(["umount", root / BUNDLE])
        world.reset()
        app = Launch(root, work, xserver.display, proxy, "untrusted")
        try:
            time.sleep(20)
            assert app.process.poll() is None, "the program ended without the test CA"
            assert world.requests_to(APP_HOST) == [], "a request got through unverified TLS"
            print("without the test CA: no request reached the hosted application", flush=True)
        finally:
            app.end()
    finally:
        os.kill(int(bus), signal.SIGTERM)
        xserver.stop()
        proxy.stop()
        world.stop()
    print(f"the installed package works in a minimal Debian {args.release} root (screenshot: "
          f"{work / 'minimal-root.png'})", flush=True)


if __name__ == "__main__":
    main()
