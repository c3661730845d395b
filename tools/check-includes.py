#!/usr/bin/env python3
"""Fails when a file of src/ uses a name without including the header that
declares it (clang-tidy's misc-include-cleaner, missing includes only).

Usage: tools/check-includes.py [--fix] [BUILD_DIR] [FILE...]
  --fix      add the missing includes (clang-tidy's spelling, each in the
             block of its kind) and clang-format the files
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


def compile_arguments(entry):
    """The compiler's arguments of one compile_commands.json entry, less the
    compiler, the output and the source."""
    args = entry.get("arguments") or entry["command"].split()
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


def jobs_for(build, files):
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        database = json.load(f)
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
                jobs.append((path, ["-p", build, "--extra-arg=-w"]))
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
        jobs.append((path, ["--", *args, "-x", "c++-header", "-w"]))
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


def run(job, fix=False):
    path, tail = job
    command = [CLANG_TIDY, "--quiet", f"--config={CONFIG}", path, *tail]
    fixes_file = None
    if fix:
        fixes_file = tempfile.NamedTemporaryFile(suffix=".yaml", delete=False).name
        command.insert(1, f"--export-fixes={fixes_file}")
    result = subprocess.run(command, capture_output=True, text=True)
    if fixes_file:
        if os.path.getsize(fixes_file):
            add_includes(path, fixes_file)
        os.unlink(fixes_file)
    lines = [line for line in result.stdout.splitlines()
             if MISSING in line or line.startswith(ROOT) and " error: " in line]
    failed = bool(lines) or (result.returncode != 0 and "error" in result.stderr)
    return path, failed, lines, result.stderr


def main():
    args = sys.argv[1:]
    fix = "--fix" in args
    args = [a for a in args if a != "--fix"]
    build = os.path.abspath(args[0]) if args else os.path.join(ROOT, "build", "ci")
    files = [os.path.abspath(f) for f in args[1:]] or tracked_files()
    jobs, unplaced = jobs_for(build, files)
    for path in unplaced:
        print(f"include check: {os.path.relpath(path, ROOT)} is built by no target of {build}",
              file=sys.stderr)

    failed = len(unplaced)
    with ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        for path, failed_here, lines, stderr in pool.map(lambda job: run(job, fix), jobs):
            if not failed_here:
                continue
            failed += 1
            for line in lines or stderr.splitlines()[-5:]:
                print(line.replace(ROOT + "/", ""), file=sys.stderr)
    if failed:
        print(f"include check: {failed} of {len(jobs)} files use a name whose header they do not "
              "include", file=sys.stderr)
        return 1
    print(f"include check: {len(jobs)} files include what they use")
    return 0


if __name__ == "__main__":
    sys.exit(main())
