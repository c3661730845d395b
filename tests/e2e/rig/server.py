"""One local web server for every test host: HTTPS (and plain HTTP) on
127.0.0.1, virtual hosts chosen by the Host header.

Pages come from tests/e2e/sites/<host>/ or from routes a test sets. The server
records every request, keeps the beacons that pages POST to /__beacon on their
own host, and carries the page command channel of probe.js (/__rig/cmd and
/__rig/result), through which a test runs script in a page that it serves."""

import collections
import dataclasses
import http.server
import itertools
import json
import mimetypes
import pathlib
import socket
import ssl
import threading
import time
import urllib.parse
from typing import Any, Callable, Optional

from .waiting import wait_until

PROBE_SCRIPT = pathlib.Path(__file__).with_name("probe.js")
COMMAND_POLL_SECONDS = 5.0


@dataclasses.dataclass
class Request:
    scheme: str
    host: str
    method: str
    path: str
    query: str
    headers: dict  # header names in lower case
    body: bytes
    time: float

    def cookie(self) -> str:
        return self.headers.get("cookie", "")


@dataclasses.dataclass
class Beacon:
    host: str
    data: dict
    time: float
    headers: dict

    def __getitem__(self, key):
        return self.data[key]

    def get(self, key, default=None):
        return self.data.get(key, default)


@dataclasses.dataclass
class Response:
    status: int = 200
    body: bytes | str = b""
    headers: dict = dataclasses.field(default_factory=dict)
    content_type: str = "text/html; charset=utf-8"
    delay: float = 0.0  # seconds before the response is sent (a slow page)
    on_lost: Optional[Callable[[], None]] = None  # called when the client went away


Handler = Callable[[Request], Response]


class PageError(Exception):
    """A script run in a page threw; the message is the page's."""


def _host_of(header: Optional[str]) -> str:
    host = (header or "").strip().lower()
    if host.startswith("["):
        return host
    return host.rsplit(":", 1)[0] if ":" in host else host


class _RequestHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "e2e-world"
    world: "WebWorld"  # set on the per-listener subclass
    scheme: str

    def setup(self):
        super().setup()
        if isinstance(self.request, ssl.SSLSocket):
            self.request.settimeout(10)
            try:
                self.request.do_handshake()
            except (ssl.SSLError, OSError) as error:
                self.world._record_tls_failure(error)
                self.close_connection = True
                raise
            self.request.settimeout(None)

    def log_message(self, format, *args):  # quiet: the request log is the record
        pass

    def _read_body(self) -> bytes:
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def _handle(self):
        parsed = urllib.parse.urlsplit(self.path)
        request = Request(
            scheme=self.scheme,
            host=_host_of(self.headers.get("Host")),
            method=self.command,
            path=parsed.path,
            query=parsed.query,
            headers={k.lower(): v for k, v in self.headers.items()},
            body=self._read_body(),
            time=time.monotonic(),
        )
        self.world._record(request)
        response = self.world._respond(request)
        if response is None:
            return  # answered by a long poll that found the page gone
        if response.delay:
            time.sleep(response.delay)
        try:
            self._send(response, head_only=self.command == "HEAD")
        except OSError:
            if response.on_lost:
                response.on_lost()
            raise

    def _send(self, response: Response, head_only: bool = False):
        body = response.body.encode() if isinstance(response.body, str) else response.body
        self.send_response(response.status)
        names = {k.lower() for k in response.headers}
        if "content-type" not in names and response.status != 204:
            self.send_header("Content-Type", response.content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        for name, value in response.headers.items():
            for item in value if isinstance(value, (list, tuple)) else [value]:
                self.send_header(name, item)
        self.end_headers()
        if not head_only:
            self.wfile.write(body)

    do_GET = do_POST = do_HEAD = do_PUT = do_DELETE = do_OPTIONS = _handle


class _Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    block_on_close = False
    tls: Optional[ssl.SSLContext] = None

    def get_request(self):
        sock, address = self.socket.accept()
        if self.tls is not None:
            # The handshake runs in the connection's own thread (setup), so a
            # slow client never holds up accepting the next one.
            sock = self.tls.wrap_socket(sock, server_side=True, do_handshake_on_connect=False)
        return sock, address

    def handle_error(self, request, client_address):
        pass  # connections torn down by the web view are expected


class WebWorld:
    def __init__(self, sites: pathlib.Path, cert: pathlib.Path, key: pathlib.Path):
        self.sites = sites
        self._lock = threading.Condition()
        self._ids = itertools.count(1)
        self._tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self._tls.load_cert_chain(str(cert), str(key))
        self._servers: list[_Server] = []
        self.https_port = self.http_port = 0
        self.reset()

    # -- life -----------------------------------------------------------
    def start(self) -> "WebWorld":
        for scheme in ("https", "http"):
            handler = type(f"{scheme}Handler", (_RequestHandler,), {"world": self, "scheme": scheme})
            server = _Server(("127.0.0.1", 0), handler)
            if scheme == "https":
                server.tls = self._tls
                self.https_port = server.server_address[1]
            else:
                self.http_port = server.server_address[1]
            threading.Thread(target=server.serve_forever, name=f"world-{scheme}", daemon=True).start()
            self._servers.append(server)
        return self

    def stop(self):
        for server in self._servers:
            server.shutdown()
            server.server_close()
        self._servers.clear()

    def reset(self):
        """Forget every route, record and command: each test starts clean."""
        with self._lock:
            self._routes: dict[tuple[str, str], Handler] = {}
            self.requests: list[Request] = []
            self.tls_failures: list[str] = []  # handshakes the client broke off
            self._beacons: list[Beacon] = []
            self._commands: dict[tuple[str, bool], collections.deque] = collections.defaultdict(
                collections.deque)
            self._results: dict[int, dict] = {}
            self._lock.notify_all()

    # -- what tests set -------------------------------------------------
    def route(self, host: str, path: str, handler: Optional[Handler] = None, **response):
        """Answer host+path (query ignored) with `handler(request)` or with a
        fixed Response(**response), e.g. headers={"Set-Cookie": ...}, delay=3."""
        if handler is None:
            fixed = Response(**response)
            handler = lambda _request: fixed  # noqa: E731
        with self._lock:
            self._routes[(host, path)] = handler

    def site_file(self, host: str, path: str) -> bytes:
        return (self.sites / host / path.lstrip("/")).read_bytes()

    # -- what tests read ------------------------------------------------
    def beacons(self, host: Optional[str] = None, event: Optional[str] = None) -> list[Beacon]:
        with self._lock:
            return [b for b in self._beacons
                    if (host is None or b.host == host) and (event is None or b.get("event") == event)]

    def wait_for_beacon(self, predicate: Callable[[Beacon], bool] = lambda b: True,
                        timeout: float = 20, host: Optional[str] = None,
                        event: Optional[str] = None, after: float = 0.0,
                        guard: Optional[Callable[[], None]] = None) -> Beacon:
        """The first beacon received after monotonic time `after` that matches.
        `guard` runs at every poll and may raise to stop waiting early (e.g.
        when the program that should beacon has died)."""
        def find():
            if guard is not None:
                guard()
            for b in self.beacons(host, event):
                if b.time > after and predicate(b):
                    return b
            return None
        what = f"beacon event={event} host={host}"
        return wait_until(find, timeout, what, lambda: [b.data for b in self.beacons()][-8:])

    def requests_to(self, host: str, path: Optional[str] = None) -> list[Request]:
        with self._lock:
            return [r for r in self.requests
                    if r.host == host and (path is None or r.path == path)]

    def wait_for_request(self, predicate: Callable[[Request], bool], timeout: float = 20) -> Request:
        def find():
            with self._lock:
                return next((r for r in self.requests if predicate(r)), None)
        return wait_until(find, timeout, "request",
                          lambda: [(r.host, r.path) for r in self.requests][-8:])

    def eval(self, script: str, host: str, top: bool = True, timeout: float = 30,
             after_reply: bool = False) -> Any:
        """Run `script` (an expression; a promise is awaited) in the latest
        document of `host` (top or sub-frame) that beaconed `load`, and return
        its JSON value. Addressing the document keeps a command away from the
        lingering poll of a document that is going away."""
        with self._lock:
            ident = next(self._ids)
            loads = [b for b in self._beacons if b.host == host and b.get("event") == "load"
                     and b.get("top") == top]
            doc = loads[-1].get("doc") if loads else None
            self._commands[(host, top)].append(
                {"id": ident, "js": script, "after_reply": after_reply, "doc": doc})
            self._lock.notify_all()
            deadline = time.monotonic() + timeout
            while ident not in self._results:
                left = deadline - time.monotonic()
                if left <= 0:
                    self._commands[(host, top)] = collections.deque(
                        c for c in self._commands[(host, top)] if c["id"] != ident)
                    raise TimeoutError(f"no page on {host} answered {script!r} in {timeout}s")
                self._lock.wait(left)
            result = self._results.pop(ident)
        if not result.get("ok"):
            raise PageError(result.get("error"))
        return result.get("value")

    def wait_for_tls_failure(self, timeout: float = 20) -> str:
        def find():
            with self._lock:
                return self.tls_failures[0] if self.tls_failures else None
        return wait_until(find, timeout, "a failed TLS handshake")

    def act(self, script: str, host: str, top: bool = True, timeout: float = 30) -> None:
        """Run `script` in the page once the page has acknowledged it: for
        actions that end the document (reload, navigation)."""
        self.eval(script, host, top, timeout, after_reply=True)

    # -- inside the server ----------------------------------------------
    def _record_tls_failure(self, error: Exception):
        with self._lock:
            self.tls_failures.append(str(error))
            self._lock.notify_all()

    def _record(self, request: Request):
        if request.path.startswith("/__rig/"):
            return  # the command channel is the rig's own traffic
        with self._lock:
            self.requests.append(request)

    def _respond(self, request: Request) -> Optional[Response]:
        path = request.path
        if path == "/__beacon" and request.method == "POST":
            try:
                data = json.loads(request.body or b"{}")
            except ValueError:
                data = {"raw": request.body.decode("utf-8", "replace")}
            with self._lock:
                self._beacons.append(Beacon(request.host, data, time.monotonic(), request.headers))
                self._lock.notify_all()
            return Response(status=204)
        if path == "/__rig/probe.js":
            return Response(body=PROBE_SCRIPT.read_bytes(), content_type="text/javascript")
        if path == "/__rig/cmd":
            return self._next_command(request)
        if path == "/__rig/result" and request.method == "POST":
            result = json.loads(request.body)
            with self._lock:
                self._results[int(result["id"])] = result
                self._lock.notify_all()
            return Response(status=204)
        with self._lock:
            handler = self._routes.get((request.host, path))
        if handler is not None:
            return handler(request)
        return self._static(request)

    def _next_command(self, request: Request) -> Response:
        query = urllib.parse.parse_qs(request.query)
        top = query.get("top", ["1"])[0] == "1"
        doc = query.get("doc", [None])[0]
        key = (request.host, top)

        def mine():
            return next((c for c in self._commands[key] if c["doc"] in (None, doc)), None)
        with self._lock:
            deadline = time.monotonic() + COMMAND_POLL_SECONDS
            while mine() is None and time.monotonic() < deadline:
                self._lock.wait(deadline - time.monotonic())
            command = mine()
            if command is None:
                return Response(status=204)
            self._commands[key].remove(command)

        def requeue():  # the page left while its poll was being answered
            with self._lock:
                self._commands[key].appendleft(command)
                self._lock.notify_all()
        return Response(body=json.dumps(command), content_type="application/json", on_lost=requeue)

    def _static(self, request: Request) -> Response:
        root = (self.sites / request.host).resolve()
        target = (root / urllib.parse.unquote(request.path).lstrip("/")).resolve()
        if root not in target.parents and target != root:
            return Response(status=404, body="not found")
        if target.is_dir():
            target = target / "index.html"
        if not target.is_file():
            return Response(status=404, body="not found", content_type="text/plain")
        kind = mimetypes.guess_type(target.name)[0] or "application/octet-stream"
        if kind.startswith("text/") or kind in ("application/javascript", "text/javascript"):
            kind += "; charset=utf-8"
        return Response(body=target.read_bytes(), content_type=kind)
