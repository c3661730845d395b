#!/usr/bin/env python3
"""Fails when a file of src/ uses a name without including the header that
declares it (clang-tidy's misc-include-cleaner, missing includes only).

Usage: tools/check-includes.py [--fix] [--with-core-checks] [BUILD_DIR] [FILE...]
  --fix      add the missing includes (clang-tidy's spelling, each in the
             block of its kind) and clang-format the files
  --with-core-checks
             also run the checks of .clang-tidy over the sources of the
             platform-free core (what tools/clang-tidy-core.sh runs), in the
             same clang-tidy run as the include check: one parse per file
             instead of two, and every finding of either kind fails
  BUILD_DIR  a configured build whose compile_commands.json names the
             sources (default build/ci)
  FILE       check only these files (default: every .cpp and .hpp of src/
             that builds on Linux; shell/cocoa is type-checked for the Apple
             target by tools/check-macos.sh)

A name that reaches a file through some other header compiles on one
platform's library and not on another's (getentropy through glibc's
<unistd.h>, EINVAL through libstdc++'s <string>): Xcode then fails where
Linux did not. Unused includes are not reported: the check would then have
to agree with every header's own idea of what it exports.

Headers are checked as main files, with the flags of a source of the same
folder (or the nearest folder above with one).
"""

import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CLANG_TIDY = os.environ.get("VEL_CLANG_TIDY", "clang-tidy-19")
# Headers whose names are not checked: glibc's internal ones (features.h's
# version macros, bits/: what they declare is POSIX's, whose public header
# glibc does not mark for the check, so <signal.h> would never count for
# sigset_t), and the GNOME libraries of the GTK backend, whose single
# headers refuse to be included on their own (only <glib.h>, <gtk/gtk.h>,
# <webkit/webkit.h>, <libsoup/soup.h> may be).
IGNORED_HEADERS = [
    "features\\.h",
    "bits/.*",
    *(f"{folder}/.*" for folder in ("glib-2\\.0", "gtk-4\\.0", "webkitgtk-6\\.0", "libsoup-3\\.0",
                                    "graphene-1\\.0", "pango-1\\.0", "cairo", "gdk-pixbuf-2\\.0",
                                    "harfbuzz", "gio-unix-2\\.0")),
]
CONFIG = json.dumps({
    "Checks": "-*,misc-include-cleaner",
    "CheckOptions": {"misc-include-cleaner.IgnoreHeaders": ";".join(IGNORED_HEADERS)},
})
# clang-tidy 19 reports unused includes too and has no option against it
# (20 has): only these findings count.
MISSING = "no header providing"
SKIPPED_FOLDERS = ("src/shell/cocoa/",)
# The platform-free core, as tools/clang-tidy-core.sh names it: every source
# of src/ but the window backends and the program's entry point.
CORE_SOURCE = re.compile("^" + re.escape(ROOT) + r"/src/(?!shell/(gtk|cocoa)/|app/main\.cpp$).*\.cpp$")
# The head line of one clang-tidy diagnostic: place, severity, text and,
# for a check's finding, the check's name in brackets.
# A diagnostic of the command line itself has no place.
DIAGNOSTIC = re.compile(r"^(?:(/[^:]+):\d+:\d+: )?(warning|error|note): (.*?)(?: \[([^\]]+)\])?$")
# The compile commands are GCC's: clang does not know all of its warning
# options, and must not take one for an error of the file.
GCC_ONLY_OPTIONS = "-Wno-unknown-warning-option"


def core_config():
    """The checks of .clang-tidy with the include check beside them, as one
    configuration: .clang-tidy leaves misc-include-cleaner out, since the
    include check counts only its missing includes."""
    import yaml  # python3-yaml

    with open(os.path.join(ROOT, ".clang-tidy"), encoding="utf-8") as f:
        config = yaml.safe_load(f)
    checks = ",".join(c.strip() for c in config["Checks"].split(",") if c.strip())
    config["Checks"] = checks.replace("-misc-include-cleaner", "") + ",misc-include-cleaner"
    options = config.setdefault("CheckOptions", {})
    options["misc-include-cleaner.IgnoreHeaders"] = json.loads(CONFIG)["CheckOptions"][
        "misc-include-cleaner.IgnoreHeaders"]
    return json.dumps(config)


def core_findings(stdout):
    """The findings that fail a run of the core's checks and the include
    check together: every diagnostic of the core's checks (with its notes and
    source lines) and of the compiler, and of the include check only its
    missing includes."""
    blocks, kept = [], []
    for line in stdout.splitlines():
        head = DIAGNOSTIC.match(line)
        if head and head.group(2) != "note" or not blocks:
            blocks.append([line, head])
        else:
            blocks[-1].append(line)
    for block in blocks:
        head = block[1]
        if head is None:
            continue
        checks = head.group(4) or ""
        if "misc-include-cleaner" in checks and MISSING not in head.group(3):
            continue
        kept.append("\n".join([block[0], *block[2:]]))
    return kept, any(block[1] is not None for block in blocks)


def without_precompiled_header(args):
    """A compile command's arguments less its precompiled header (GCC's
    "-include <pch>" or clang's "-Xclang -include-pch -Xclang <pch>"):
    clang cannot read GCC's, and the check must see each file's own
    includes."""
    kept, index = [], 0
    while index < len(args):
        arg, following = args[index], args[index + 1] if index + 1 < len(args) else ""
        if arg == "-Winvalid-pch":
            index += 1
        elif arg == "-include" and "cmake_pch" in following:
            index += 2
        elif arg == "-Xclang" and (following in ("-include-pch", "-include")
                                   or "cmake_pch" in following):
            index += 2
        else:
            kept.append(arg)
            index += 1
    return kept


def database_without_precompiled_headers(build, scratch):
    """<scratch>/compile_commands.json: the build's, each command without
    its precompiled header."""
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        database = json.load(f)
    for entry in database:
        args = entry.pop("arguments", None) or shlex.split(entry.pop("command"))
        entry["arguments"] = without_precompiled_header(args)
    with open(os.path.join(scratch, "compile_commands.json"), "w", encoding="utf-8") as f:
        json.dump(database, f)
    return database


def compile_arguments(entry):
    """The compiler's arguments of one compile_commands.json entry, less the
    compiler, the output and the source."""
    args = entry.get("arguments") or shlex.split(entry["command"])
    kept, skip = [], False
    for arg in args[1:]:
        if skip:
            skip = False
            continue
        if arg in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if arg in ("-c", entry["file"]) or arg.startswith("-M"):
            continue
        kept.append(arg)
    return kept


def tracked_files():
    listing = subprocess.run(["git", "-C", ROOT, "ls-files", "src"], capture_output=True,
                             text=True, check=True).stdout.split()
    return [os.path.join(ROOT, f) for f in listing
            if f.endswith((".cpp", ".hpp")) and not f.startswith(SKIPPED_FOLDERS)]


def jobs_for(build, files, scratch):
    """One clang-tidy job a file: its arguments, with the compile commands
    of <build> copied into <scratch> without precompiled headers."""
    database = database_without_precompiled_headers(build, scratch)
    by_file = {os.path.realpath(e["file"]): e for e in database}
    by_folder = {}
    for path, entry in sorted(by_file.items()):
        folder = os.path.dirname(path)
        while folder.startswith(ROOT) and folder not in by_folder:
            by_folder[folder] = entry  # a folder with no source of its own: a sub-folder's
            folder = os.path.dirname(folder)
    for path, entry in sorted(by_file.items()):
        by_folder[os.path.dirname(path)] = entry

    jobs, unplaced = [], []
    for path in files:
        path = os.path.realpath(path)
        if path.endswith(".cpp"):
            if path in by_file:
                jobs.append((path, ["-p", scratch, "--extra-arg=-w",
                                    f"--extra-arg={GCC_ONLY_OPTIONS}"]))
            else:
                unplaced.append(path)
            continue
        folder = os.path.dirname(path)
        while folder.startswith(ROOT) and folder not in by_folder:
            folder = os.path.dirname(folder)
        if folder not in by_folder:
            unplaced.append(path)
            continue
        entry = by_folder[folder]
        args = compile_arguments(entry)
        jobs.append((path, ["--", *args, "-x", "c++-header", "-w", GCC_ONLY_OPTIONS]))
    return jobs, unplaced


def include_kind(line):
    """The block an include belongs in: C and POSIX headers, the C++
    library, other libraries, this project."""
    name = line.split(None, 1)[1].strip()
    if name.startswith('"'):
        return 3
    if name.endswith(".h>") and "/" not in name or name.startswith(("<sys/", "<arpa/", "<netinet/")):
        return 0
    return 1 if "." not in name else 2


def top_level_includes(lines):
    """Indexes of the #include lines outside any #if block."""
    depth, top = 0, []
    for index, line in enumerate(lines):
        stripped = line.strip()
        if stripped.startswith("#if"):
            depth += 1
        elif stripped.startswith("#endif"):
            depth -= 1
        elif stripped.startswith("#include") and depth == 0:
            top.append(index)
    return top


def place_includes(lines, added, is_source):
    """Puts each added include into the block of its kind (a new block, in
    the order C, C++, libraries, project, when the file has none); the
    order inside a block is clang-format's."""
    top = top_level_includes(lines)
    main = top[0] if is_source and top and '"' in lines[top[0]] else None
    for include in sorted(added, key=include_kind, reverse=True):
        kind = include_kind(include)
        top = [i for i in top_level_includes(lines) if i != main]
        same = [i for i in top if include_kind(lines[i]) == kind]
        if same:
            lines.insert(same[-1] + 1, include)
            continue
        later = [i for i in top if include_kind(lines[i]) > kind]
        if later:
            lines[later[0]:later[0]] = [include, "\n"]
            continue
        anchor = top[-1] if top else main
        if anchor is None:
            anchor = next((i for i, l in enumerate(lines) if l.startswith("#pragma once")), -1)
        lines[anchor + 1:anchor + 1] = ["\n", include]
    return lines


def add_includes(path, fixes_file):
    """Adds the includes among clang-tidy's fixes for `path` (its removals
    are the unused includes, which this check leaves alone)."""
    import yaml  # python3-yaml; needed by --fix only

    with open(fixes_file, encoding="utf-8") as f:
        fixes = yaml.safe_load(f) or {}
    added = set()
    for diagnostic in fixes.get("Diagnostics", []):
        for replacement in diagnostic.get("DiagnosticMessage", {}).get("Replacements", []):
            if (os.path.realpath(replacement["FilePath"]) == path and replacement["Length"] == 0
                    and replacement["ReplacementText"].startswith("#include")):
                added.add(replacement["ReplacementText"].strip() + "\n")
    if not added:
        return
    with open(path, encoding="utf-8") as f:
        lines = f.readlines()
    lines = place_includes(lines, added, path.endswith(".cpp"))
    with open(path, "w", encoding="utf-8") as f:
        f.writelines(lines)
    subprocess.run(["clang-format", "-i", path], check=True)


def run(job, fix=False, core_checks=None):
    path, tail = job
    with_core = core_checks is not None and CORE_SOURCE.match(path) is not None
    if with_core:
        tail = [t for t in tail if t != "--extra-arg=-w"]  # the core's checks see the compiler's warnings
    command = [CLANG_TIDY, "--quiet", f"--config={core_checks if with_core else CONFIG}", path, *tail]
    fixes_file = None
    if fix:
        fixes_file = tempfile.NamedTemporaryFile(suffix=".yaml", delete=False).name
        command.insert(1, f"--export-fixes={fixes_file}")
    result = subprocess.run(command, capture_output=True, text=True)
    if fixes_file:
        if os.path.getsize(fixes_file):
            add_includes(path, fixes_file)
        os.unlink(fixes_file)
    if with_core:
        # Unused includes are findings too, and fail clang-tidy's exit code
        # (WarningsAsErrors): only a run that said nothing and failed counts.
        lines, said_something = core_findings(result.stdout)
        failed = bool(lines) or (result.returncode != 0 and not said_something)
        return path, failed, lines, result.stderr
    lines = [line for line in result.stdout.splitlines()
             if MISSING in line or line.startswith(ROOT) and " error: " in line]
    failed = bool(lines) or (result.returncode != 0 and "error" in result.stderr)
    return path, failed, lines, result.stderr


def main():
    args = sys.argv[1:]
    fix = "--fix" in args
    core_checks = core_config() if "--with-core-checks" in args else None
    args = [a for a in args if a not in ("--fix", "--with-core-checks")]
    build = os.path.abspath(args[0]) if args else os.path.join(ROOT, "build", "ci")
    files = [os.path.abspath(f) for f in args[1:]] or tracked_files()
    scratch = tempfile.mkdtemp(prefix="check-includes-")
    try:
        return check(build, files, scratch, fix, core_checks)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def check(build, files, scratch, fix, core_checks):
    jobs, unplaced = jobs_for(build, files, scratch)
    for path in unplaced:
        print(f"include check: {os.path.relpath(path, ROOT)} is built by no target of {build}",
              file=sys.stderr)

    failed = len(unplaced)
    # The slowest files first, so that no long one starts last.
    jobs.sort(key=lambda job: (not job[0].endswith(".cpp"), -os.path.getsize(job[0])))
    workers = len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else os.cpu_count()
    with ThreadPoolExecutor(max_workers=workers or 2) as pool:
        for path, failed_here, lines, stderr in pool.map(lambda job: run(job, fix, core_checks),
                                                         jobs):
            if not failed_here:
                continue
            failed += 1
            for line in lines or stderr.splitlines()[-5:]:
                print(line.replace(ROOT + "/", ""), file=sys.stderr)
    core = sum(1 for path, _ in jobs if CORE_SOURCE.match(path)) if core_checks else 0
    if failed:
        if core:
            print(f"clang-tidy: {failed} of {len(jobs)} files have a finding of the core's checks "
                  "or use a name whose header they do not include", file=sys.stderr)
        else:
            print(f"include check: {failed} of {len(jobs)} files use a name whose header they do "
                  "not include", file=sys.stderr)
        return 1
    print(f"include check: {len(jobs)} files include what they use")
    if core:
        print(f"clang-tidy: the checks of .clang-tidy find nothing in the core's {core} sources")
    return 0


if __name__ == "__main__":
    sys.exit(main())
