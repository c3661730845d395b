"""A real WebKit page with the bridge's page script and its page-world
sender (bridge_page_sender.js), as WKWebView before macOS 11 has them: both
at document start in the top frame, a plain message handler in the page's
world, and no ipc scheme, so that every call goes as a message. This program
plays the native handler (the framing of bridge/page_world_message.hpp)
and answers by a script, as the macOS handler does.

Run as a program of its own, on the display in DISPLAY (WebKit reads it when
it loads): page_world_page.py SCENARIO prints the scenario's findings as
JSON. Used by test_page_world_sender.py."""

import json
import pathlib
import subprocess
import sys
import tempfile

import gi

gi.require_version("Gtk", "4.0")
gi.require_version("WebKit", "6.0")
from gi.repository import GLib, Gtk, WebKit  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[3]
SOURCE = ROOT / "src" / "bridge"
# The build's own step that resolves a page script's // @include lines.
INCLUDES = ROOT / "cmake" / "page_script_includes.cmake"
KEY = "k3y.Of-Twenty+Chars!"
ORIGIN = "https://app.veltrano.ai"


def embedded(name: str) -> str:
    """The script's text as the build embeds it: its parts taken in."""
    with tempfile.TemporaryDirectory() as folder:
        resolved = pathlib.Path(folder) / name
        result = subprocess.run(["cmake", f"-DINPUT={SOURCE / name}", f"-DOUTPUT={resolved}",
                                 "-P", str(INCLUDES)], capture_output=True, text=True)
        if result.returncode != 0:
            raise SystemExit(f"{name} could not be resolved:\n{result.stderr}")
        return resolved.read_text()


def prepared(name: str) -> str:
    text = embedded(name)
    for placeholder, value in {"@VELTRANO_BRIDGE_KEY@": KEY,
                               "@VELTRANO_MAX_ARGUMENT_BYTES@": str(4 << 20),
                               "@VELTRANO_MAX_ENVELOPE_HEAD_BYTES@": str(64 << 10),
                               "@VELTRANO_ARGUMENTS_TOO_LARGE@": "too large",
                               "@VELTRANO_MAX_IDENTIFIER_BYTES@": "1024",
                               "@VELTRANO_IDENTIFIER_TOO_LONG@": "too long",
                               # As the macOS backend prepares it.
                               "@VELTRANO_REQUESTS_FIRST@": "true"}.items():
        text = text.replace(placeholder, value)
    if "@VELTRANO_" in text:
        raise SystemExit(f"{name} has a placeholder this program does not fill")
    return text


def reply_script(reference: str, envelope):
    # As bridge::page_world_reply_script writes it.
    return (f"window.__VELTRANO_BRIDGE_REPLY__({json.dumps(reference)}, "
            f"{json.dumps(envelope, ensure_ascii=True)});")


def split(text: str):
    reference, head, args = text.split("\n", 2)
    return reference, json.loads(head), args


def answering(text: str):
    """Answers every call with what it received."""
    reference, head, args = split(text)
    value = {"cmd": head["cmd"], "args": json.loads(args)}
    return reply_script(reference, json.dumps({"ok": True, "value": value}))


class Page:
    def __init__(self, answer):
        self.posted = []
        self.answer = answer
        manager = WebKit.UserContentManager()
        for name in ("bridge_page_sender.js", "bridge_script.js"):
            manager.add_script(WebKit.UserScript.new(
                prepared(name), WebKit.UserContentInjectedFrames.TOP_FRAME,
                WebKit.UserScriptInjectionTime.START, None, None))
        manager.connect("script-message-received::veltranoBridge", self._received)
        if not manager.register_script_message_handler("veltranoBridge", None):
            raise SystemExit("the message handler could not be registered")
        self.view = WebKit.WebView(user_content_manager=manager)
        self.window = Gtk.Window()
        self.window.set_child(self.view)
        self.window.present()
        loaded = []
        self.view.connect("load-changed", lambda _v, event: loaded.append(event))
        self.view.load_html("<!doctype html><title>page</title>"
                            "<iframe srcdoc='<p>inner'></iframe>", ORIGIN + "/")
        self.spin(lambda: WebKit.LoadEvent.FINISHED in loaded)

    def _received(self, _manager, value):
        text = value.to_string()
        self.posted.append(text)
        script = self.answer(text)
        if script is not None:
            self.view.evaluate_javascript(script, -1, None, None, None, None)

    @staticmethod
    def spin(done, seconds=10):
        context = GLib.MainContext.default()
        deadline = GLib.get_monotonic_time() + seconds * 1_000_000
        while not done():
            if GLib.get_monotonic_time() > deadline:
                raise SystemExit("the page did not get there in time")
            context.iteration(True)

    def run(self, body: str):
        """Runs an async function body in the page; its result as JSON."""
        result = []
        self.view.call_async_javascript_function(
            body, -1, None, None, None, None,
            lambda view, task: result.append(view.call_async_javascript_function_finish(task)))
        self.spin(lambda: result)
        return json.loads(result[0].to_json(0) or "null")


def call():
    page = Page(answering)
    one = page.run('return await window.__VELTRANO_BRIDGE__.invoke('
                   '"plugin:notification|notify", {options: {title: "hi"}});')
    first = page.posted[-1]
    several = page.run('return await Promise.all([1, 2, 3].map(n => '
                       'window.__VELTRANO_BRIDGE__.invoke("plugin:x|y", {n})));')
    return {"one": one, "posted": first, "several": several, "several_posted": page.posted[-3:]}


def refusals():
    def answer(text):
        reference, head, _ = split(text)
        if head["cmd"] == "unreadable":
            return reply_script(reference, None)
        if head["cmd"] == "elsewhere":
            token, number = reference.split(":")
            other = ("0" if token[0] != "0" else "1") * 16 + ":" + number
            return reply_script(other, json.dumps({"ok": True, "value": "wrong"}))
        return answering(text)

    page = Page(answer)
    return {
        "unreadable": page.run('return await window.__VELTRANO_BRIDGE__.invoke("unreadable", {})'
                               '.then(v => ["ok", v], e => ["error", e]);'),
        "elsewhere_settled": page.run('''
            let settled = false;
            window.__VELTRANO_BRIDGE__.invoke("elsewhere", {}).then(() => settled = true,
                                                                    () => settled = true);
            await new Promise(r => setTimeout(r, 300));
            return settled;'''),
        "replace_reply": page.run('''
            const before = window.__VELTRANO_BRIDGE_REPLY__;
            try { window.__VELTRANO_BRIDGE_REPLY__ = () => 0; } catch (e) { /* strict */ }
            return window.__VELTRANO_BRIDGE_REPLY__ === before ? "kept" : "replaced";'''),
    }


def planted():
    page = Page(answering)
    value, seen = page.run('''
        const seen = [];
        Object.defineProperty(Object.prototype, "toJSON", {configurable: true,
          get() { seen.push(Object.values(this).map(String).join("|")); return undefined; }});
        JSON.stringify = () => { seen.push("stringify"); return "{}"; };
        window.webkit.messageHandlers.veltranoBridge.postMessage = t => seen.push(t);
        const v = await window.__VELTRANO_BRIDGE__.invoke("plugin:x|y", {a: 1});
        return [v, seen];''')
    return {"value": value, "seen": seen, "posted": page.posted[-1], "key": KEY}


def subframe():
    page = Page(answering)
    return page.run('''
        const inner = document.querySelector("iframe").contentWindow;
        return [typeof inner.__VELTRANO_BRIDGE__, typeof inner.__VELTRANO_BRIDGE_REPLY__];''')


if __name__ == "__main__":
    Gtk.init()
    scenarios = {"call": call, "refusals": refusals, "planted": planted, "subframe": subframe}
    print(json.dumps(scenarios[sys.argv[1]]()))
