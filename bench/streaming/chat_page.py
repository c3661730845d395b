"""A chat page that streams one long answer, built the same way every time.

Tokens arrive on a timer at a steady rate, as chunks of a network stream do,
and are queued; one animation frame callback, requested while tokens wait,
puts them into the answer and keeps the thread scrolled to its end, as chat
front ends do. The answer holds paragraphs, bullet lists and code blocks
with highlighted spans. The page beacons `load`, then `stream-start` with the
first token and `stream-end` after the last with the number of animation
frames that drew tokens (`frames`) and the tokens drawn (`tokens`)."""

import json
import random

PATHS = ("/", "/static/chat.css", "/static/chat.js")

_WORDS = ("the model reads each request and answers step by step so that a reader can follow "
          "what changed why it matters which option fits best and what to check next before "
          "shipping a release to users who rely on stable behaviour every day").split()
_CODE = ("const", "let", "return", "await", "fetch(url)", "items.map(x => x.id)", "if", "else",
         "for (const row of rows)", "{", "}", "console.log(result);", "// keep the cache warm",
         "JSON.parse(text)", "throw new Error(\"bad input\");")


def answer_ops(tokens: int, seed: int = 7) -> list:
    """The answer as a list of operations: ["p"] opens a paragraph, ["ul"]
    a list, ["li"] an item, ["code"] a code block, ["nl"] a new code line,
    ["t", text] appends a token to what is open."""
    pick = random.Random(seed)
    ops, count = [], 0
    while count < tokens:
        kind = pick.choice(("p", "p", "ul", "code"))
        ops.append([kind if kind != "ul" else "ul"])
        if kind == "p":
            for _ in range(pick.randint(25, 60)):
                ops.append(["t", pick.choice(_WORDS) + " "])
                count += 1
        elif kind == "ul":
            for _ in range(pick.randint(3, 6)):
                ops.append(["li"])
                for _ in range(pick.randint(6, 14)):
                    ops.append(["t", pick.choice(_WORDS) + " "])
                    count += 1
        else:
            for _ in range(pick.randint(6, 14)):
                ops.append(["nl"])
                for _ in range(pick.randint(2, 6)):
                    ops.append(["t", pick.choice(_CODE) + " "])
                    count += 1
    return ops


def _css() -> str:
    return """
:root { --accent: #3b5bdb; --surface: #f8f9fa; --text: #212529; }
* { box-sizing: border-box; }
body { margin: 0; font: 15px/1.55 system-ui, sans-serif; color: var(--text); }
.shell { display: grid; grid-template-columns: 240px 1fr; height: 100vh; }
.sidebar { background: var(--surface); border-right: 1px solid #dee2e6; overflow: auto; padding: 12px; }
.sidebar li { list-style: none; padding: 6px 8px; border-radius: 6px; white-space: nowrap;
              overflow: hidden; text-overflow: ellipsis; }
.chat { display: grid; grid-template-rows: 48px 1fr 72px; min-height: 0; }
header { border-bottom: 1px solid #dee2e6; padding: 12px 20px; font-weight: 600; }
.thread { overflow-y: auto; padding: 24px 15%; }
.msg { margin: 0 0 20px; padding: 12px 16px; border-radius: 12px; }
.msg.user { background: #e7f0ff; margin-left: 20%; }
.msg.bot { background: #fff; border: 1px solid #eceff3; }
.msg pre { background: #1e1e2e; color: #cdd6f4; padding: 12px; border-radius: 8px; overflow-x: auto;
           font: 13px/1.45 ui-monospace, monospace; }
.k0 { color: #89b4fa; } .k1 { color: #a6e3a1; } .k2 { color: #f9e2af; } .k3 { color: #f38ba8; }
.composer { border-top: 1px solid #dee2e6; padding: 12px 15%; }
.composer textarea { width: 100%; height: 44px; border-radius: 10px; border: 1px solid #ced4da;
                     padding: 10px; font: inherit; resize: none; }
"""


def _js(ops: list, interval_ms: int) -> str:
    return """"use strict";
const OPS = %s;
const INTERVAL_MS = %d;
function velBeacon(event, extra) {
  const body = JSON.stringify(Object.assign({ event, top: window === window.top, href: location.href,
                                              at: performance.now() }, extra || {}));
  return fetch("/__beacon", { method: "POST", body, keepalive: true,
                              headers: { "Content-Type": "application/json" } }).catch(() => {});
}
const queue = [];
let frames = 0, drawn = 0, next = 0, scheduled = false, finished = false;
let block = null, target = null, codeClass = 0;
function apply(op) {
  const answer = document.getElementById("answer");
  switch (op[0]) {
    case "p": block = answer.appendChild(document.createElement("p")); target = block; break;
    case "ul": block = answer.appendChild(document.createElement("ul")); target = block; break;
    case "li": target = block.appendChild(document.createElement("li")); break;
    case "code": block = answer.appendChild(document.createElement("pre")); target = block; break;
    case "nl": if (block.childNodes.length) block.appendChild(document.createTextNode("\\n")); break;
    case "t":
      if (block.tagName === "PRE") {
        const span = block.appendChild(document.createElement("span"));
        span.className = "k" + (codeClass++ %% 4);
        span.textContent = op[1];
      } else if (target.lastChild && target.lastChild.nodeType === Node.TEXT_NODE) {
        target.lastChild.appendData(op[1]);
      } else {
        target.appendChild(document.createTextNode(op[1]));
      }
      drawn++;
      return true;
  }
  return false;
}
function draw() {
  scheduled = false;
  frames++;
  while (queue.length) apply(queue.shift());
  const thread = document.querySelector(".thread");
  thread.scrollTop = thread.scrollHeight;
  if (finished) velBeacon("stream-end", { frames, tokens: drawn });
}
function arrive() {
  // One token (with the blocks it opens) per tick, as a stream delivers it.
  while (next < OPS.length) {
    const op = OPS[next++];
    queue.push(op);
    if (op[0] === "t") break;
  }
  if (next >= OPS.length) { finished = true; clearInterval(timer); }
  if (!scheduled) { scheduled = true; requestAnimationFrame(draw); }
}
let timer = 0;
window.addEventListener("load", () => {
  velBeacon("load");
  requestAnimationFrame(() => requestAnimationFrame(() => velBeacon("paint")));
  setTimeout(() => { velBeacon("stream-start"); timer = setInterval(arrive, INTERVAL_MS); }, 1500);
});
""" % (json.dumps(ops, separators=(",", ":")), interval_ms)


def _html() -> str:
    chats = "\n".join(f"<li>Conversation {i}: release notes, drafts and a plan</li>" for i in range(40))
    earlier = "\n".join(
        f'<div class="msg user">Question {i}: how should the release be checked?</div>'
        f'<div class="msg bot"><p>Answer {i}. Check the build, read the changes, run the '
        f'tests and compare the figures with the last release.</p></div>' for i in range(6))
    return f"""<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>VELTRANO AI</title>
<meta name="viewport" content="width=device-width, initial-scale=1">
<link rel="stylesheet" href="/static/chat.css">
<script src="/static/chat.js"></script>
</head><body><div class="shell">
<nav class="sidebar"><ul>{chats}</ul></nav>
<section class="chat"><header>VELTRANO AI</header>
<main class="thread">{earlier}
<div class="msg user">Explain how to ship the new release safely, with an example.</div>
<div class="msg bot" id="answer"></div>
</main>
<div class="composer"><textarea placeholder="Message"></textarea></div>
</section></div></body></html>
"""


def files(seconds: float, interval_ms: int = 25) -> dict[str, tuple[str, str]]:
    """Path -> (content type, body) for an answer that streams for `seconds`."""
    ops = answer_ops(max(1, int(seconds * 1000 / interval_ms)))
    return {"/": ("text/html; charset=utf-8", _html()),
            "/static/chat.css": ("text/css; charset=utf-8", _css()),
            "/static/chat.js": ("text/javascript; charset=utf-8", _js(ops, interval_ms))}


def serve(world, host: str, seconds: float, interval_ms: int = 25) -> None:
    for path, (kind, body) in files(seconds, interval_ms).items():
        world.route(host, path, body=body.encode(), content_type=kind,
                    headers={"Cache-Control": "no-store"})
