#!/usr/bin/env python3
"""Local stand-in of the hosted application for the demo: one HTTPS server on
loopback that serves the app host and a sign-in host from demo/site/."""
import argparse
import http.server
import ssl
from pathlib import Path

SITE = Path(__file__).resolve().parent / "site"


class Handler(http.server.SimpleHTTPRequestHandler):
    hosts = {}

    def translate_path(self, path):
        host = (self.headers.get("Host") or "").split(":")[0].lower()
        root = self.hosts.get(host)
        if root is None:
            return str(SITE / "missing")
        self.directory = str(root)
        return super().translate_path(path)

    def do_GET(self):
        # The sign-in round trip: a same-origin link leads here, and the
        # redirect to the sign-in host keeps the window on the service.
        if self.path.startswith("/sign-in"):
            self.send_response(302)
            self.send_header("Location", f"https://{self.sign_in_host}:{self.server.server_port}/")
            self.end_headers()
            return
        super().do_GET()

    def end_headers(self):
        # Edits to the stand-in's pages show on the next load.
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, *args):
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=8443)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--app-host", required=True)
    parser.add_argument("--sign-in-host", required=True)
    args = parser.parse_args()
    Handler.hosts = {args.app_host: SITE / "app", args.sign_in_host: SITE / "signin"}
    Handler.sign_in_host = args.sign_in_host
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
