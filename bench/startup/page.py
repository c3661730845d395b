"""A realistic hosted page for start-up figures: about 50 KB of HTML, CSS and
script in three files, built the same way every time. It beacons `load` when
the window's load event fires and `paint` two animation frames later (the
first frame that holds the loaded document). It does not poll the server, so
the idle window after load measures the program, not the page."""

PAGE_PATHS = ("/", "/static/app.css", "/static/app.js")

_BEACON = """
function velBeacon(event) {
  const body = JSON.stringify({ event, top: window === window.top, href: location.href,
                                at: performance.now() });
  return fetch("/__beacon", { method: "POST", body, keepalive: true,
                              headers: { "Content-Type": "application/json" } }).catch(() => {});
}
window.addEventListener("load", () => {
  velBeacon("load");
  requestAnimationFrame(() => requestAnimationFrame(() => velBeacon("paint")));
});
"""


def _css() -> str:
    rules = [":root { --accent: #3b5bdb; --surface: #f8f9fa; --text: #212529; }",
             "body { margin: 0; font: 15px/1.5 system-ui, sans-serif; color: var(--text); }",
             ".shell { display: grid; grid-template-columns: 260px 1fr; min-height: 100vh; }",
             ".sidebar { background: var(--surface); border-right: 1px solid #dee2e6; }",
             ".thread { display: flex; flex-direction: column; gap: 12px; padding: 24px; }"]
    for i in range(110):
        rules.append(f".msg-{i} {{ padding: {4 + i % 9}px {8 + i % 7}px; border-radius: {i % 12}px; "
                     f"background: hsl({(i * 37) % 360} 40% 97%); }}")
        rules.append(f".msg-{i}:hover {{ box-shadow: 0 1px {i % 5 + 1}px rgba(0,0,0,.{i % 9 + 1}); }}")
    return "\n".join(rules) + "\n"


def _js() -> str:
    parts = ['"use strict";', _BEACON]
    parts.append("const velState = { messages: [], filters: new Map() };")
    for i in range(120):
        parts.append(f"function velFormat{i}(text) {{ return text.trim().replace(/\\s+/g, ' ')"
                     f".slice(0, {200 + i}) + (text.length > {200 + i} ? '…' : ''); }}")
    parts.append("""
document.addEventListener("DOMContentLoaded", () => {
  const list = document.querySelector(".thread");
  for (let i = 0; i < 40; i++) {
    const item = document.createElement("div");
    item.className = "msg-" + (i * 3 % 160);
    item.textContent = velFormat7("  generated reply number " + i + " of the conversation  ");
    velState.messages.push(item.textContent);
    list.appendChild(item);
  }
});
""")
    return "\n".join(parts) + "\n"


def _html() -> str:
    items = "\n".join(f'<li class="msg-{i % 160}"><a href="#c{i}">Conversation {i}: planning '
                      f'notes, drafts and a summary of item {i}</a></li>' for i in range(80))
    paragraphs = "\n".join(f'<div class="msg-{i % 160}"><p>Answer {i}. The assistant explains the '
                           f'steps, lists the sources and suggests what to check next ({i}).</p>'
                           f'</div>' for i in range(80))
    return f"""<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>VELTRANO AI</title>
<meta name="viewport" content="width=device-width, initial-scale=1">
<link rel="stylesheet" href="/static/app.css">
<script src="/static/app.js"></script>
</head><body><div class="shell">
<nav class="sidebar"><ul>
{items}
</ul></nav>
<main class="thread">
{paragraphs}
</main></div></body></html>
"""


def files() -> dict[str, tuple[str, str]]:
    """Path -> (content type, body)."""
    return {"/": ("text/html; charset=utf-8", _html()),
            "/static/app.css": ("text/css; charset=utf-8", _css()),
            "/static/app.js": ("text/javascript; charset=utf-8", _js())}


def serve(world, host: str) -> int:
    """Route the page on `host` of the rig's web world; returns its size in bytes."""
    total = 0
    for path, (kind, body) in files().items():
        world.route(host, path, body=body.encode(), content_type=kind,
                    headers={"Cache-Control": "max-age=3600"})
        total += len(body.encode())
    return total
