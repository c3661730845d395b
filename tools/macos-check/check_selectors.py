#!/usr/bin/env python3
"""Fails when a class of the macOS backend implements a method that neither
the class's own interface nor any protocol it adopts declares, or sends a
message to `super` that the superclass may not answer.

Every WKNavigationDelegate and WKUIDelegate method is optional, so a misspelt
one compiles and is simply never called. The compiler's AST (JSON, filtered
by name: the whole dump is hundreds of MB) lists what each class implements
and what its protocols declare. GNUstep writes some delegate protocols as
informal ones (a category on NSObject named after the protocol, or with
"Methods" appended); those count as the protocol's declarations.

A message to `super` must name a method that a class of the superclass
chain declares in its interface or one of its categories; otherwise (an
optional protocol method, such as the dragging-destination methods WKWebView
implements only in part) the call must sit in a branch guarded by
`respondsToSelector:` or `instancesRespondToSelector:`, else an absent
method raises "unrecognized selector" at run time. Categories on NSObject
count as informal protocols there: they prove nothing.
"""
import argparse
import json
import os
import re
import subprocess
import sys
from concurrent.futures import ProcessPoolExecutor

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


RESPONDS = {"respondsToSelector:", "instancesRespondToSelector:"}
MANGLED = re.compile(r"^[-+]\[(\w+)(?:\((\w*)\))? (\S+)\]$")


def sends(node, selectors):
    if node.get("kind") == "ObjCMessageExpr" and node.get("selector") in selectors:
        return True
    return any(sends(child, selectors) for child in node.get("inner", []))


def super_calls(node, guarded=False):
    """(selector, instance, superclass, guarded) of every message to super
    below `node`; a call is guarded inside the branches of an if or ?: whose
    condition asks whether the method is there."""
    kind = node.get("kind")
    if kind == "ObjCMessageExpr" and node.get("receiverKind", "").startswith("super"):
        instance = node["receiverKind"] == "super (instance)"
        superclass = node.get("superType", {}).get("qualType", "").rstrip(" *")
        yield node["selector"], instance, superclass, guarded
    children = node.get("inner", [])
    if kind in ("IfStmt", "ConditionalOperator") and children:
        condition = children[0] if kind == "ConditionalOperator" else next(
            (c for c in children if c.get("kind") not in ("CompoundStmt",)), children[0])
        checked = guarded or sends(condition, RESPONDS)
        for child in children:
            yield from super_calls(child, guarded if child is condition else checked)
        return
    for child in children:
        yield from super_calls(child, guarded)


def superclass_chain(clang, flags, source, name, cache):
    """`name` and every class above it."""
    key = ("chain", name)
    if key not in cache:
        parent = None
        for decl in ast_objects(clang, flags, source, name):
            if decl.get("kind") == "ObjCInterfaceDecl" and decl.get("name") == name:
                parent = decl.get("super", {}).get("name")
                if parent:
                    break
        above = superclass_chain(clang, flags, source, parent, cache) if parent else []
        cache[key] = [name, *above]
    return cache[key]


def declaring_classes(clang, flags, source, selector, instance, cache):
    """(class, category) of every interface or category that declares the
    method; protocols are left out."""
    key = ("declared", selector, instance)
    if key not in cache:
        found = set()
        for decl in ast_objects(clang, flags, source, selector):
            if decl.get("kind") != "ObjCMethodDecl" or decl.get("name") != selector:
                continue
            if decl.get("instance", True) != instance:
                continue
            match = MANGLED.match(decl.get("mangledName", ""))
            if match:
                found.add((match.group(1), match.group(2)))
        cache[key] = found
    return cache[key]


def unproven_super_calls(clang, flags, source, name, decl, cache):
    problems = []
    for method in decl.get("inner", []):
        if method.get("kind") != "ObjCMethodDecl":
            continue
        for selector, instance, superclass, guarded in super_calls(method):
            if guarded or (instance and selector in NSOBJECT_OVERRIDES):
                continue
            chain = set(superclass_chain(clang, flags, source, superclass, cache))
            proven = any(cls in chain and not (cls == "NSObject" and category is not None)
                         for cls, category in declaring_classes(clang, flags, source, selector,
                                                                instance, cache))
            if not proven:
                sign = "-" if instance else "+"
                problems.append(
                    f"{source}: {sign}[{name} {method['name']}] sends {selector} to super, which "
                    f"no class from {superclass} up declares: guard it with "
                    f"[{superclass} instancesRespondToSelector:_cmd]")
    return problems


def check_file(clang, flags, source, cache):
    interfaces, implementations, bodies = {}, {}, []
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
            bodies.append((name, decl))

    problems = []
    for name, decl in bodies:
        problems += unproven_super_calls(clang, flags, source, name, decl, cache)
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


_CACHE = {}


def check_one_file(job):
    clang, flags, source = job
    return check_file(clang, flags, source, _CACHE)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--clang", required=True)
    parser.add_argument("--file", action="append", required=True)
    parser.add_argument("flags", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    flags = [f for f in args.flags if f != "--"]

    # One file a worker process at a time; each worker keeps its own cache
    # of protocols, selectors and superclasses, the same in every file.
    with ProcessPoolExecutor(max_workers=len(os.sched_getaffinity(0))) as pool:
        found = pool.map(check_one_file, [(args.clang, flags, source) for source in args.file])
        problems = [problem for problems_of_file in found for problem in problems_of_file]
    for problem in problems:
        print("selector check:", problem, file=sys.stderr)
    return 1 if problems else 0

if __name__ == "__main__":
    sys.exit(main())
