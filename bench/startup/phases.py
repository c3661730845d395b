"""Where one launch's start goes, read from outside the program: the kernel's
exec and fork trace points and uprobes on the toolkit's and WebKit's entry
points, recorded in a tracefs instance of our own with the monotonic clock
the rig stamps its requests and beacons with, so that the program's own
moments, the rig's first request and the page's beacons land on one axis.
Nothing in the traced program changes: an uprobe costs a trap per hit on a
handful of functions that run once, and a library without one of them
(the browser's) simply has no such moment.

Needs root and tracefs (/sys/kernel/tracing). The probes are defined while a
Tracer is open and removed when it closes; other users of tracefs keep
theirs (the probes live in a group of their own, the events in an instance
of their own)."""

import os
import re
import subprocess
from typing import Iterable, Optional

TRACEFS = "/sys/kernel/tracing"
GROUP = "velstart"
INSTANCE = f"{TRACEFS}/instances/velstart"

# moment, library (soname), symbol, on return. The moments are named by what
# they end or start; MILESTONES below puts them in the order of a start.
PROBES = (
    ("display opening", "libgtk-4.so.1", "gtk_init_check", False),
    ("display open", "libgtk-4.so.1", "gtk_init_check", True),
    ("bus registering", "libgio-2.0.so.0", "g_application_register", False),
    ("bus registered", "libgio-2.0.so.0", "g_application_register", True),
    ("network session", "libwebkitgtk-6.0.so.4", "webkit_network_session_new", False),
    ("web view", "libwebkitgtk-6.0.so.4", "webkit_web_view_new", False),
    ("load_uri", "libwebkitgtk-6.0.so.4", "webkit_web_view_load_uri", False),
    ("load_uri returned", "libwebkitgtk-6.0.so.4", "webkit_web_view_load_uri", True),
    ("spelling start", "libwebkitgtk-6.0.so.4", "webkit_web_context_set_spell_checking_enabled",
     False),
    ("spelling done", "libwebkitgtk-6.0.so.4", "webkit_web_context_set_spell_checking_languages",
     True),
    ("window present", "libgtk-4.so.1", "gtk_window_present", False),
    ("network main", "libwebkitgtk-6.0.so.4", "_ZN6WebKit18NetworkProcessMainEiPPc", False),
    ("web main", "libwebkitgtk-6.0.so.4", "_ZN6WebKit14WebProcessMainEiPPc", False),
)

# What a timeline prints, in the order of a start; a launch shows those it
# has. "main" is the program's own main() (its libraries are loaded), the
# "... exec" ones the helpers' exec, "proxy CONNECT" and "GET /" what the rig
# saw of the hosted address, "load" and "paint" the page's beacons.
MILESTONES = (
    "exec", "main", "display opening", "display open", "bus registering", "bus registered",
    "network session", "web view", "load_uri", "sandbox exec", "load_uri returned", "network exec", "web exec",
    "spelling start", "spelling done", "window present", "network main", "web main",
    "proxy CONNECT", "GET /", "load", "paint",
)

_HELPERS = {"bwrap": "sandbox exec", "WebKitNetworkProcess": "network exec",
            "WebKitWebProcess": "web exec"}

_LINE = re.compile(r"-(\d+)\s+\[\d+\]\s.*?\s(\d+\.\d+):\s(\w+):\s?(.*)$")


def _library_path(soname: str) -> Optional[str]:
    listing = subprocess.run(["/sbin/ldconfig", "-p"], capture_output=True, text=True).stdout
    for line in listing.splitlines():
        if line.strip().startswith(soname + " ") and "x86-64" in line:
            return os.path.realpath(line.rsplit("=>", 1)[1].strip())
    return None


def _file_offsets(path: str, symbols: Iterable[str], dynamic: bool = True) -> dict:
    """File offset of each symbol found (uprobes take offsets, not addresses)."""
    wanted = set(symbols)
    names = subprocess.run(["nm", "--defined-only", *(["-D"] if dynamic else []), path],
                           capture_output=True, text=True).stdout
    addresses = {}
    for line in names.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[2] in wanted and parts[1] in "Tt":
            addresses[parts[2]] = int(parts[0], 16)
    segments = []
    for line in subprocess.run(["readelf", "-lW", path], capture_output=True,
                               text=True).stdout.splitlines():
        parts = line.split()
        if parts[:1] == ["LOAD"]:
            segments.append((int(parts[1], 16), int(parts[2], 16), int(parts[4], 16)))
    offsets = {}
    for name, address in addresses.items():
        for offset, vaddr, size in segments:
            if vaddr <= address < vaddr + size:
                offsets[name] = address - vaddr + offset
    return offsets


def _write(path: str, text: str, mode: str = "w") -> None:
    """One write(2): tracefs files take a command per write and refuse seeks."""
    flags = os.O_WRONLY | (os.O_APPEND if mode == "a" else os.O_TRUNC)
    descriptor = os.open(path, flags)
    try:
        os.write(descriptor, text.encode())
    finally:
        os.close(descriptor)


class Tracer:
    """Probes defined for the libraries above and the main() of each of
    `programs` that has a symbol table; arm() before a launch, events()
    after it."""

    def __init__(self, programs: Iterable[str] = ()):
        self.names: dict[str, str] = {}  # event name -> moment
        definitions = []
        by_library: dict[str, list] = {}
        for moment, soname, symbol, on_return in PROBES:
            by_library.setdefault(soname, []).append((moment, symbol, on_return))
        for soname, probes in by_library.items():
            path = _library_path(soname)
            if path is None:
                continue
            offsets = _file_offsets(path, [symbol for _, symbol, _ in probes])
            for moment, symbol, on_return in probes:
                if symbol in offsets:
                    definitions.append((moment, path, offsets[symbol], on_return))
        for program in programs:
            offsets = _file_offsets(program, ["main"], dynamic=False)
            if "main" in offsets:
                definitions.append(("main", program, offsets["main"], False))
        for index, (moment, path, offset, on_return) in enumerate(definitions):
            name = f"p{index}"
            _write(f"{TRACEFS}/uprobe_events",
                   f"{'r' if on_return else 'p'}:{GROUP}/{name} {path}:{offset:#x}\n", "a")
            self.names[name] = moment
        os.makedirs(INSTANCE, exist_ok=True)
        _write(f"{INSTANCE}/tracing_on", "0")
        _write(f"{INSTANCE}/trace_clock", "mono")
        _write(f"{INSTANCE}/buffer_size_kb", "8192")
        for event in ("sched/sched_process_exec", "sched/sched_process_fork",
                      *(f"{GROUP}/{name}" for name in self.names)):
            _write(f"{INSTANCE}/events/{event}/enable", "1")

    def arm(self) -> None:
        _write(f"{INSTANCE}/trace", "")  # clears the buffer
        _write(f"{INSTANCE}/tracing_on", "1")

    def events(self, root_pid: int, program: str) -> dict[str, float]:
        """The first time (monotonic seconds) of each moment in the process
        tree of root_pid, threads included, since arm()."""
        _write(f"{INSTANCE}/tracing_on", "0")
        with open(f"{INSTANCE}/trace") as trace:
            lines = trace.read().splitlines()
        tree, found = {root_pid}, {}
        base = os.path.basename(program)
        for line in lines:
            match = _LINE.search(line)
            if not match:
                continue
            pid, when, event, rest = int(match[1]), float(match[2]), match[3], match[4]
            if event == "sched_process_fork":
                fields = dict(f.split("=", 1) for f in rest.split() if "=" in f)
                if int(fields.get("pid", -1)) in tree:
                    tree.add(int(fields["child_pid"]))
                continue
            if pid not in tree:
                continue
            if event == "sched_process_exec":
                filename = os.path.basename(rest.split()[0].split("=", 1)[1])
                if pid == root_pid and filename == base:
                    found["exec"] = when  # the last: a launcher script execs the program
                elif filename in _HELPERS:
                    found.setdefault(_HELPERS[filename], when)
            elif event in self.names:
                found.setdefault(self.names[event], when)
        return found

    def close(self) -> None:
        for name in self.names:
            try:
                _write(f"{INSTANCE}/events/{GROUP}/{name}/enable", "0")
            except OSError:
                pass
        for event in ("sched/sched_process_exec", "sched/sched_process_fork"):
            _write(f"{INSTANCE}/events/{event}/enable", "0")
        try:
            os.rmdir(INSTANCE)
        except OSError:
            pass
        for name in self.names:
            try:
                _write(f"{TRACEFS}/uprobe_events", f"-:{GROUP}/{name}\n", "a")
            except OSError:
                pass


def timeline(moments: dict[str, float]) -> str:
    """One line: each moment in ms from launch, in the order of a start."""
    return "  ".join(f"{name} {moments[name] * 1000:.0f}" for name in MILESTONES
                     if name in moments)
