#!/usr/bin/env python3
"""Checks a macOS bundle tree (a directory or the .zip that the Linux build
makes): Info.plist parses (plistlib, and libplist's plistutil where
installed) and names the identifier, the program, the oldest macOS, the
notification style and the icon; the icon is a .icns file that icns2png can read."""
import plistlib
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile
from pathlib import Path

EXPECTED = {
    "CFBundleIdentifier": "ai.veltrano.app",
    "CFBundleExecutable": "veltrano-ai",
    "LSMinimumSystemVersion": "10.13",
    "CFBundleIconFile": "icon.icns",
    "CFBundlePackageType": "APPL",
    # Action buttons show on alerts only (see Info.plist.in).
    "NSUserNotificationAlertStyle": "alert",
}


def check(app: Path, need_program: bool) -> list[str]:
    problems = []
    info = app / "Contents" / "Info.plist"
    try:
        with info.open("rb") as f:
            plist = plistlib.load(f)
    except (OSError, plistlib.InvalidFileException, ValueError) as error:
        return [f"{info}: not a property list: {error}"]
    for key, value in EXPECTED.items():
        if plist.get(key) != value:
            problems.append(f"Info.plist: {key} is {plist.get(key)!r}, expected {value!r}")
    if shutil.which("plistutil"):
        result = subprocess.run(["plistutil", "-i", str(info), "-o", "/dev/null"],
                                capture_output=True, text=True)
        if result.returncode != 0:
            problems.append(f"plistutil rejects Info.plist: {result.stderr.strip()}")
    icon = app / "Contents" / "Resources" / str(plist.get("CFBundleIconFile", ""))
    if not icon.is_file():
        problems.append(f"the icon {icon.name} is not in Contents/Resources")
    else:
        result = subprocess.run(["icns2png", "-l", str(icon)], capture_output=True, text=True)
        found = re.search(r"(\d+) elements total found", result.stdout + result.stderr)
        if result.returncode != 0 or not found or int(found.group(1)) == 0:
            problems.append(f"icns2png cannot read {icon.name}: {result.stderr.strip()}")
    program = app / "Contents" / "MacOS" / str(plist.get("CFBundleExecutable", ""))
    if need_program and not program.is_file():
        problems.append(f"the program {program.name} is not in Contents/MacOS")
    return problems


def main() -> int:
    if len(sys.argv) != 2:
        print("usage: check_bundle.py BUNDLE.app|TREE|BUNDLE.zip", file=sys.stderr)
        return 2
    target = Path(sys.argv[1])
    with tempfile.TemporaryDirectory() as scratch:
        need_program = True
        if target.suffix == ".zip":
            with zipfile.ZipFile(target) as archive:
                archive.extractall(scratch)
            target = Path(scratch)
            need_program = False  # the Linux build cannot make the macOS program
        apps = [target] if target.suffix == ".app" else sorted(target.glob("*.app"))
        if len(apps) != 1:
            print(f"bundle check: expected one .app in {sys.argv[1]}, found {len(apps)}",
                  file=sys.stderr)
            return 1
        problems = check(apps[0], need_program)
    for problem in problems:
        print("bundle check:", problem, file=sys.stderr)
    if not problems:
        print(f"bundle check: {apps[0].name} has a valid Info.plist and a readable icon.icns")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
