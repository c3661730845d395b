"""Running the application built with AddressSanitizer and
UndefinedBehaviorSanitizer (preset asan-app). With VEL_E2E_SANITIZER_LOGS
set to a folder, every launch writes its sanitizer reports there instead of
to its standard error, and a test after which a report exists fails with
it. WebKit's own processes are not built with the sanitizers: the options
reach them, but nothing in them reads the options."""

import os
import pathlib

HERE = pathlib.Path(__file__).resolve().parent
SUPPRESSIONS = HERE / "lsan.supp"


def folder():
    """This run's report folder; under pytest-xdist each worker has one of
    its own below it, so that a report fails the test of its own worker."""
    value = os.environ.get("VEL_E2E_SANITIZER_LOGS")
    if not value:
        return None
    worker = os.environ.get("PYTEST_XDIST_WORKER")
    return pathlib.Path(value) / worker if worker else pathlib.Path(value)


def env() -> dict:
    logs = folder()
    if logs is None:
        return {}
    logs.mkdir(parents=True, exist_ok=True)
    return {
        # A report ends the program at once and leaves a file <name>.<pid>.
        # The full unwinder on malloc: a leak allocated in a module that is
        # unloaded before exit (Mesa's driver) shows no frame a suppression
        # can name under the fast one, which stops at that module.
        "ASAN_OPTIONS": f"halt_on_error=1:detect_leaks=1:log_path={logs}/asan"
                        ":detect_stack_use_after_return=0:strict_string_checks=1"
                        ":fast_unwind_on_malloc=0",
        "UBSAN_OPTIONS": f"halt_on_error=1:print_stacktrace=1:log_path={logs}/ubsan",
        "LSAN_OPTIONS": f"suppressions={SUPPRESSIONS}:print_suppressions=0",
    }


def retained_kib() -> int:
    """Memory the sanitized allocator may hold on to besides what the
    program keeps: freed blocks wait in AddressSanitizer's quarantine
    (256 MiB by default) before they are reused. 0 without the sanitizers."""
    return 256 * 1024 if folder() is not None else 0


def reports() -> dict[str, str]:
    """Every report written so far, by file name."""
    logs = folder()
    if logs is None or not logs.exists():
        return {}
    return {path.name: path.read_text(errors="replace") for path in sorted(logs.iterdir())
            if path.name.startswith(("asan.", "ubsan."))}
