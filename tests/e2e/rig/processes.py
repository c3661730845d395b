"""Finding the processes of one launch: its descendants, and every process
that inherited the launch's tag variable (which still finds web-view helper
processes after they have been re-parented)."""

import os
import pathlib
import signal
import subprocess

from . import sanitizers

WEBKIT_HELPERS = ("WebKitWebProcess", "WebKitNetworkProcess", "WebKitGPUProcess")


def _read(path: str) -> bytes:
    try:
        return pathlib.Path(path).read_bytes()
    except OSError:
        return b""


def _pids():
    return [int(name) for name in os.listdir("/proc") if name.isdigit()]


def _is_zombie(pid: int) -> bool:
    stat = _read(f"/proc/{pid}/stat")
    return not stat or stat[stat.rfind(b")") + 2:stat.rfind(b")") + 3] == b"Z"


def program_name(pid: int) -> str:
    """Base name of argv[0] (the 15-character comm cuts helper names)."""
    argv0 = _read(f"/proc/{pid}/cmdline").split(b"\0", 1)[0]
    return os.path.basename(argv0.decode(errors="replace"))


def descendants(root: int) -> list[int]:
    children: dict[int, list[int]] = {}
    for pid in _pids():
        stat = _read(f"/proc/{pid}/stat")
        if stat:
            ppid = int(stat[stat.rfind(b")") + 2:].split()[1])
            children.setdefault(ppid, []).append(pid)
    found, stack = [], [root]
    while stack:
        for child in children.get(stack.pop(), []):
            found.append(child)
            stack.append(child)
    return found


def tagged(tag: str) -> list[int]:
    """Live processes whose environment holds VEL_E2E_TAG=tag."""
    needle = f"VEL_E2E_TAG={tag}".encode()
    return [pid for pid in _pids()
            if pid != os.getpid() and needle in _read(f"/proc/{pid}/environ").split(b"\0")
            and not _is_zombie(pid)]


def webkit_helpers(pids) -> list[tuple[int, str]]:
    named = [(pid, program_name(pid)) for pid in pids]
    return [(pid, name) for pid, name in named if name in WEBKIT_HELPERS]


def pss_kib(pid: int) -> int:
    for line in _read(f"/proc/{pid}/smaps_rollup").decode().splitlines():
        if line.startswith("Pss:"):
            return int(line.split()[1])
    return 0


def rss_kib(pid: int) -> int:
    """Resident memory of the process now (VmRSS)."""
    for line in _read(f"/proc/{pid}/status").decode().splitlines():
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
    raise AssertionError(f"no VmRSS for {pid}")


# A launch with GLIBC_TUNABLES set to this keeps no freed memory of glibc's
# allocator for reuse: a block of 64 KiB or more is mapped on its own and
# unmapped when freed, and the heap's top is handed back at every free. Its
# VmRSS is then what the program itself keeps (kept_kib).
GLIBC_KEEPS_NOTHING = "glibc.malloc.mmap_threshold=65536:glibc.malloc.trim_threshold=0"


def kept_kib(pid: int) -> int:
    """Memory that the program itself holds: for a launch with
    GLIBC_KEEPS_NOTHING, its VmRSS. Under AddressSanitizer, whose allocator
    keeps freed blocks in its quarantine and hands nothing back, it is the
    heap the program has allocated and not freed, as that allocator counts it
    (read through gdb)."""
    if sanitizers.folder() is not None:
        heap = _gdb_value(pid, "((unsigned long (*)(void)) __sanitizer_get_current_allocated_bytes)()")
        if heap is not None:
            return heap // 1024
    return rss_kib(pid)


def _gdb_value(pid: int, expression: str):
    """The number an expression gives in the running program, through gdb."""
    done = subprocess.run(["gdb", "-p", str(pid), "-batch", "-nx", "-ex", f"print {expression}"],
                          capture_output=True, text=True, timeout=60)
    for line in done.stdout.splitlines():
        if line.startswith("$1 = "):
            try:
                return int(line.split("=", 1)[1].split()[0])
            except ValueError:
                return None
    return None


def kill_all(pids) -> None:
    for pid in pids:
        try:
            os.kill(pid, signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            pass
