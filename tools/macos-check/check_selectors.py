#!/usr/bin/env python3
"""Fails when a class of the macOS backend implements a method that neither
the class's own interface nor any protocol it adopts declares.

Every WKNavigationDelegate and WKUIDelegate method is optional, so a misspelt
one compiles and is simply never called. The compiler's AST (JSON, filtered
by name: the whole dump is hundreds of MB) lists what each class implements
and what its protocols declare. GNUstep writes some delegate protocols as
informal ones (a category on NSObject named after the protocol, or with
"Methods" appended); those count as the protocol's declarations.
"""
import argparse
import json
import subprocess
import sys

# Our classes' names start with this; the filter keeps the dump small.
CLASS_PREFIX = "Vel"
# Life-cycle methods of NSObject that an implementation may override. The
# NSObject protocol itself is not dumped: every NSObject category matches
# its name, and no backend class implements its methods.
NSOBJECT_OVERRIDES = {"init", "dealloc"}
SKIPPED_PROTOCOLS = {"NSObject"}


def ast_objects(clang, flags, source, name_filter):
    command = [clang, *flags, "-fsyntax-only", "-Xclang", "-ast-dump=json",
               "-Xclang", "-ast-dump-filter", "-Xclang", name_filter, source]
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        sys.stderr.write(result.stderr)
        raise SystemExit(f"selector check: {source} does not compile for the Apple target")
    text = result.stdout
    decoder = json.JSONDecoder()
    index = 0
    while index < len(text):
        while index < len(text) and text[index].isspace():
            index += 1
        if index >= len(text):
            break
        if text[index] != "{":  # a "Dumping X:" line
            index = text.find("\n", index) + 1 or len(text)
            continue
        value, index = decoder.raw_decode(text, index)
        yield value


def methods_of(decl):
    return {(m["name"], m.get("instance", True))
            for m in decl.get("inner", [])
            if m.get("kind") == "ObjCMethodDecl" and not m.get("isImplicit")}


def protocol_methods(clang, flags, source, protocol, cache):
    if protocol in cache:
        return cache[protocol]
    if protocol in SKIPPED_PROTOCOLS:
        return set()
    cache[protocol] = set()  # guards against cycles
    declared = set()
    parents = set()
    found = False
    for decl in ast_objects(clang, flags, source, protocol):
        kind, name = decl.get("kind"), decl.get("name")
        if kind == "ObjCProtocolDecl" and name == protocol:
            found = True
            declared |= methods_of(decl)
            parents |= {p["name"] for p in decl.get("protocols", [])}
        elif kind == "ObjCCategoryDecl" and name in (protocol, protocol + "Methods"):
            declared |= methods_of(decl)
    if not found:
        raise SystemExit(f"protocol {protocol} is not declared for the Apple target")
    for parent in parents:
        declared |= protocol_methods(clang, flags, source, parent, cache)
    cache[protocol] = declared
    return declared


def check_file(clang, flags, source, cache):
    interfaces, implementations = {}, {}
    for decl in ast_objects(clang, flags, source, CLASS_PREFIX):
        kind, name = decl.get("kind"), decl.get("name", "")
        if kind == "ObjCInterfaceDecl" and name.startswith(CLASS_PREFIX):
            entry = interfaces.setdefault(name, {"declared": set(), "protocols": set()})
            entry["declared"] |= methods_of(decl)
            entry["protocols"] |= {p["name"] for p in decl.get("protocols", [])}
        elif (kind == "ObjCCategoryDecl"
              and decl.get("interface", {}).get("name", "").startswith(CLASS_PREFIX)):
            entry = interfaces.setdefault(decl["interface"]["name"],
                                          {"declared": set(), "protocols": set()})
            entry["declared"] |= methods_of(decl)
            entry["protocols"] |= {p["name"] for p in decl.get("protocols", [])}
        elif kind == "ObjCImplementationDecl" and name.startswith(CLASS_PREFIX):
            implementations.setdefault(name, set()).update(methods_of(decl))

    problems = []
    for name, implemented in sorted(implementations.items()):
        interface = interfaces.get(name, {"declared": set(), "protocols": set()})
        allowed = set(interface["declared"])
        for protocol in sorted(interface["protocols"]):
            allowed |= protocol_methods(clang, flags, source, protocol, cache)
        for selector, instance in sorted(implemented):
            if (selector, instance) in allowed or (instance and selector in NSOBJECT_OVERRIDES):
                continue
            sign = "-" if instance else "+"
            adopted = ", ".join(sorted(interface["protocols"])) or "no protocol"
            problems.append(f"{source}: {sign}[{name} {selector}] is declared neither by "
                            f"{name} nor by {adopted}")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--clang", required=True)
    parser.add_argument("--file", action="append", required=True)
    parser.add_argument("flags", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    flags = [f for f in args.flags if f != "--"]

    cache = {}  # protocol -> declared methods, the same in every file
    problems = []
    for source in args.file:
        problems += check_file(args.clang, flags, source, cache)
    for problem in problems:
        print("selector check:", problem, file=sys.stderr)
    return 1 if problems else 0

if __name__ == "__main__":
    sys.exit(main())
