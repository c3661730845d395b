"""A forward proxy on 127.0.0.1 that sends every host name to the local web
server: CONNECT tunnels (https_proxy) to its HTTPS listener, absolute-form
requests (http_proxy) to its plain listener. The web view thus talks to the
real host names with no change to the application."""

import selectors
import socket
import socketserver
import threading
import time
import urllib.parse

from .waiting import wait_until


class _Connection(socketserver.BaseRequestHandler):
    proxy: "ForwardProxy"

    def handle(self):
        client: socket.socket = self.request
        client.settimeout(30)
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = client.recv(65536)
            if not chunk:
                return
            head += chunk
            if len(head) > 1 << 20:
                return
        head, rest = head.split(b"\r\n\r\n", 1)
        lines = head.decode("latin-1").split("\r\n")
        method, target, version = lines[0].split(" ", 2)
        if method == "CONNECT":
            host, _, port = target.rpartition(":")
            host = host.strip("[]").lower()
            self.proxy._log(host, int(port or 443), "CONNECT")
            if host in self.proxy.refused:
                client.sendall(b"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n")
                return
            upstream_port = self.proxy.http_port if port == "80" else self.proxy.https_port
            upstream = socket.create_connection(("127.0.0.1", upstream_port))
            client.sendall(b"HTTP/1.1 200 Connection Established\r\n\r\n")
            if rest:
                upstream.sendall(rest)
        else:
            url = urllib.parse.urlsplit(target)
            host = (url.hostname or "").lower()
            self.proxy._log(host, url.port or 80, method)
            if host in self.proxy.refused:
                client.sendall(b"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n")
                return
            path = url.path or "/"
            if url.query:
                path += "?" + url.query
            # One request per connection keeps the forwarding a plain pipe.
            headers = [line for line in lines[1:]
                       if line.split(":", 1)[0].strip().lower()
                       not in ("connection", "proxy-connection", "keep-alive")]
            request = "\r\n".join([f"{method} {path} {version}", *headers, "Connection: close"])
            upstream = socket.create_connection(("127.0.0.1", self.proxy.http_port))
            upstream.sendall(request.encode("latin-1") + b"\r\n\r\n" + rest)
        _pipe(client, upstream)


def _pipe(a: socket.socket, b: socket.socket):
    """Copy both ways until both sides have closed (or one breaks)."""
    a.settimeout(None)
    b.settimeout(None)
    with selectors.DefaultSelector() as sel:
        sel.register(a, selectors.EVENT_READ, b)
        sel.register(b, selectors.EVENT_READ, a)
        broken = False
        while sel.get_map() and not broken:
            events = sel.select(timeout=300)
            if not events:
                break
            for key, _ in events:
                source, sink = key.fileobj, key.data
                try:
                    data = source.recv(65536)
                except OSError:
                    data = b""
                if not data:
                    sel.unregister(source)
                    try:
                        sink.shutdown(socket.SHUT_WR)
                    except OSError:
                        pass
                    continue
                try:
                    sink.sendall(data)
                except OSError:
                    broken = True
                    break
    b.close()


class _Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True
    block_on_close = False

    def handle_error(self, request, client_address):
        pass


class ForwardProxy:
    def __init__(self, https_port: int, http_port: int):
        self.https_port, self.http_port = https_port, http_port
        self.refused: set[str] = set()  # hosts that answer 502, as if unreachable
        self._lock = threading.Lock()
        self.log: list[tuple[str, int, str, float]] = []  # host, port, method, time
        handler = type("Connection", (_Connection,), {"proxy": self})
        self._server = _Server(("127.0.0.1", 0), handler)
        self.port = self._server.server_address[1]
        self.url = f"http://127.0.0.1:{self.port}"

    def start(self) -> "ForwardProxy":
        threading.Thread(target=self._server.serve_forever, name="proxy", daemon=True).start()
        return self

    def stop(self):
        self._server.shutdown()
        self._server.server_close()

    def reset(self):
        with self._lock:
            self.log.clear()
            self.refused.clear()

    def _log(self, host: str, port: int, method: str):
        with self._lock:
            self.log.append((host, port, method, time.monotonic()))

    def hosts(self) -> list[str]:
        """Every host asked for so far, in order, repeats included."""
        with self._lock:
            return [entry[0] for entry in self.log]

    def wait_for_host(self, host: str, timeout: float = 20):
        return wait_until(lambda: host in self.hosts(), timeout, f"proxy request for {host}",
                          self.hosts)
