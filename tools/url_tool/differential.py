#!/usr/bin/env python3
"""Differential check of url_tool against Node's URL (node_url.js).

Usage: differential.py URL_TOOL [CORPUS_DIR]
Inputs: every urltestdata.json case, the hand-written list below, and, when
given, the files of a url_parser_fuzz corpus (mode byte 0: the bytes after it
are one input; mode byte 1: "base\\ninput"). Prints each disagreement and a
summary; exits 1 if any line differs.
"""
import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
WPT = os.path.join(HERE, "..", "..", "tests", "data", "wpt", "urltestdata.json")

OWN = [
    ("https://APP.VELTRANO.AI:443/x", None),
    ("veltrano-open:https%3A%2F%2Fa.example%2F%3Fq%3D1%23f", None),
    ("VELTRANO-OPEN:x", None),
    ("http://[::1]:8080/", None),
    ("blob:https://app.veltrano.ai/uuid", None),
    ("http://0x7f.1/", None),
    ("http://017700000001/", None),
    ("http://4294967295/", None),
    ("http://4294967296/", None),
    ("http://1.2.3.4.5/", None),
    ("http://[0:0:1:0:0:1:0:0]/", None),
    ("http://[1:0:0:2:0:0:0:3]/", None),
    ("http://[::ffff:192.0.2.1]/", None),
    ("https://faß.de/", None),
    ("https://Bücher.example/ä?ö#ü", None),
    ("https://xn--a.ß/", None),
    ("file:///C|/x/../../y", None),
    ("..\\..\\z", "file:///C:/a/b"),
    ("/p", "file:///D:/a"),
    ("sc:a b?c d#e f", None),
    ("sc://u:p@h:1/p?q#f", None),
    ("https://u@:80/", None),
    ("?x", "about:blank"),
    ("#x", "about:blank"),
    ("https://ex%41mple.com/", None),
    ("https://%zz/", None),
    ("wss://a.ai:443/", None),
    ("ftp://a.ai:21/", None),
    ("data:text/html,<b>x</b> #y", None),
]


def corpus_requests(path):
    for name in sorted(os.listdir(path)):
        with open(os.path.join(path, name), "rb") as f:
            data = f.read()
        if not data or data[0] & 3 == 2 or data[0] & 3 == 3:
            continue  # setter runs have no counterpart here
        text = data[1:].decode("utf-8", "replace")
        base = None
        if data[0] & 1 and "\n" in text:
            base, text = text.split("\n", 1)
            base = base or None
        yield {"input": text, "base": base}


def run(command, lines):
    out = subprocess.run(command, input="".join(lines), capture_output=True, text=True, check=False)
    return out.stdout.splitlines()


def main():
    tool = sys.argv[1]
    requests = []
    with open(WPT, encoding="utf-8") as f:
        for case in json.load(f):
            if isinstance(case, dict):
                requests.append({"input": case["input"], "base": case.get("base")})
    requests += [{"input": i, "base": b} for i, b in OWN]
    if len(sys.argv) > 2:
        requests += list(corpus_requests(sys.argv[2]))
    lines = [json.dumps(r) + "\n" for r in requests]
    ours = run([tool], lines)
    node = run(["node", os.path.join(HERE, "node_url.js")], lines)
    differ = 0
    for request, a, b in zip(requests, ours, node):
        if json.loads(a) != json.loads(b):
            differ += 1
            print("DIFF", json.dumps(request, ensure_ascii=False))
            print("  url_tool:", a)
            print("  node:    ", b)
    print("%d inputs, %d agree, %d differ (node %s)" % (
        len(requests), len(requests) - differ, differ,
        subprocess.check_output(["node", "--version"], text=True).strip()))
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
