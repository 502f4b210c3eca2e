"""HTTPS test server for the network tests, run by the sandbox script.

Listens on 127.0.0.1:443 with the given certificate and serves the files of a
document root: the URL path /thassarin/x answers with the file ROOT/thassarin/x,
or 404 when there is none. Every request received is appended to the request
log as one line, "METHOD TARGET" with the target as sent, e.g.
"GET /thassarin/release.json?check=1", before any answer goes out. Only GET is
served; other methods are logged and answered 501.

Faults come from the routes file, a JSON object read anew at every request, so
that a test may rewrite it between requests. It maps a URL path (without the
query) to a route; paths it does not list are served as files. Every key of a
route is optional:

  status         status code to answer with (default 200)
  headers        extra response header fields, e.g. {"Location": "/thassarin/b"}
  body           the body as text, instead of the file
  echo_headers   true: the body is the request line and header fields as received
  length         Content-Length to announce instead of the true one; the
                 connection closes after the true body
  chunked        true: no Content-Length, the body goes in chunked encoding
  close_after    close the connection after this many bytes of the body
  stall_after    after this many bytes of the body, send nothing for
  stall_seconds  this many seconds (default 3600), then go on
  trickle        [bytes, seconds]: send the body that many bytes at a time,
                 waiting that many seconds between pieces

Without "body" and without a file, a route whose status is not 200 answers with
a short text. Responses with status 1xx, 204 or 304 never carry a body.

Example: {"/thassarin/old": {"status": 302, "headers": {"Location": "/thassarin/new"}},
          "/thassarin/big": {"chunked": true, "stall_after": 10}}
"""

import argparse
import http.server
import json
import os
import ssl
import sys
import threading
import time
import urllib.parse


def arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for name in ("root", "log", "routes", "cert", "key", "ready"):
        parser.add_argument("--" + name, required=True)
    return parser.parse_args()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # A client that goes quiet must not hold a thread for ever.
    timeout = 120

    def parse_request(self):
        parsed = super().parse_request()
        if parsed:
            self.server.record(f"{self.command} {self.path}")
        return parsed

    def log_message(self, format, *args):
        pass

    def do_GET(self):
        path = urllib.parse.urlsplit(self.path).path
        route = self.server.routes().get(path, {})
        status = int(route.get("status", 200))
        body = self.body(path, route, status)
        if body is None:
            status, body = 404, b"not found\n"
        if 100 <= status < 200 or status in (204, 304):
            body = b""
            announce = None
        else:
            announce = route.get("length", len(body))
        chunked = bool(route.get("chunked", False))
        closes = "length" in route or "close_after" in route

        self.send_response(status)
        for name, value in route.get("headers", {}).items():
            self.send_header(name, str(value))
        if chunked:
            self.send_header("Transfer-Encoding", "chunked")
        elif announce is not None:
            self.send_header("Content-Length", str(announce))
        if closes:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        self.wfile.flush()
        self.send_body(body, route, chunked)

    def body(self, path, route, status):
        if "body" in route:
            return route["body"].encode()
        if route.get("echo_headers"):
            return (self.requestline + "\r\n" + str(self.headers)).encode()
        file = self.server.file(path)
        if file is not None:
            with open(file, "rb") as stream:
                return stream.read()
        if status != 200:
            return f"status {status}\n".encode()
        return None

    def send_body(self, body, route, chunked):
        end = len(body)
        if "close_after" in route:
            end = min(end, int(route["close_after"]))
        stall_after = route.get("stall_after")
        stall_seconds = float(route.get("stall_seconds", 3600))
        step, pause = route.get("trickle", (65536, 0))
        position, stalled = 0, stall_after is None
        while True:
            if not stalled and position >= stall_after:
                time.sleep(stall_seconds)
                stalled = True
            if position >= end:
                break
            following = min(end, position + int(step))
            if not stalled and position < stall_after < following:
                following = stall_after
            self.send_piece(body[position:following], chunked)
            position = following
            if pause and position < end:
                time.sleep(float(pause))
        if "close_after" in route:
            return
        if chunked:
            self.wfile.write(b"0\r\n\r\n")
            self.wfile.flush()

    def send_piece(self, piece, chunked):
        if chunked:
            self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
        else:
            self.wfile.write(piece)
        self.wfile.flush()


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, options):
        super().__init__(("127.0.0.1", 443), Handler)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(options.cert, options.key)
        # The handshake happens in the request's thread, so that a client that
        # never completes one cannot stop the server from accepting others.
        self.socket = context.wrap_socket(self.socket, server_side=True,
                                          do_handshake_on_connect=False)
        self.root = os.path.realpath(options.root)
        self.log = options.log
        self.routes_file = options.routes
        self.log_lock = threading.Lock()

    def record(self, line):
        with self.log_lock, open(self.log, "a", encoding="utf-8") as log:
            log.write(line + "\n")

    def routes(self):
        with open(self.routes_file, encoding="utf-8") as routes:
            return json.load(routes)

    def file(self, path):
        candidate = os.path.realpath(os.path.join(self.root, urllib.parse.unquote(path).lstrip("/")))
        inside = candidate.startswith(self.root + os.sep)
        return candidate if inside and os.path.isfile(candidate) else None

    def handle_error(self, request, client_address):
        # Clients that hang up early are what many tests are about.
        kind = sys.exc_info()[0]
        if kind is not None and issubclass(kind, (ConnectionError, ssl.SSLError, TimeoutError)):
            return
        super().handle_error(request, client_address)


def main():
    options = arguments()
    server = Server(options)
    with open(options.ready, "w", encoding="utf-8") as ready:
        ready.write(str(os.getpid()))
    server.serve_forever()


if __name__ == "__main__":
    main()
