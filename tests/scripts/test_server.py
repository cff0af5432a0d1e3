#!/usr/bin/env python3
"""Local HTTP server for the HTTP client's tests and benchmark (standard library only).

Binds 127.0.0.1 on a free port and writes the port number into the file named by --port-file
once it accepts connections. Routes:

  GET  /text                  200, a fixed text
  ANY  /echo?status=N         status N (default 200); body describes the request:
                              "METHOD RAWPATH\n", one "Name: value\n" per header, "\n", the body
  ANY  /api/...               the same echo (the service paths of the script services)
  GET  /status/N              status N, body "status N"
  GET  /partial               206 with a partial body
  GET  /file/SIZE             SIZE bytes, byte i = i % 251; honours "Range: bytes=A-" and "bytes=A-B"
  GET  /norange/SIZE          the same bytes, always 200 and whole: ignores Range
  GET  /redirect?to=PATH      302 to PATH
  GET  /redirect-loop         302 to itself
  GET  /stall?seconds=S       200 headers announcing 1000 bytes, then nothing for S seconds (default 20)
  GET  /zero                  "abc", a zero byte, "def"
  GET  /json-utf8             a UTF-8 JSON answer with Chinese text
  GET  /socks                 "PORT COUNT": the SOCKS4 proxy's port and how many tunnels it opened
  GET  /proxy.pac             proxy auto-configuration script: host "proxied.invalid" goes through
                              this server as HTTP proxy, every other host direct

The requests may come through a proxy (absolute URLs in the request line): every route is found
by the path alone. Beside it runs a minimal SOCKS4 proxy on another free port that tunnels every
connection to this HTTP server, whatever address the client asked for.
"""

import argparse
import os
import re
import socket
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

PATTERN_PERIOD = 251
# A run of the file pattern whose length is a multiple of its period, so that copies of it
# laid end to end continue the pattern.
PATTERN_BLOCK = bytes(i % PATTERN_PERIOD for i in range(PATTERN_PERIOD)) * 4096

JSON_UTF8 = '{"Data":{"Id":"42","ScriptName":"中文脚本","Resolutions":["720*1280"]}}'.encode("utf-8")


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "TestServer/1"

    def log_message(self, *_args):
        pass

    # ---- helpers ------------------------------------------------------------------------------
    def _send(self, status, body, content_type="text/plain", extra=None):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for name, value in (extra or {}).items():
            self.send_header(name, value)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def _read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    def _send_pattern(self, start, end):
        """Bytes start..end-1 of the pattern file."""
        offset = start % PATTERN_PERIOD
        remaining = end - start
        view = memoryview(PATTERN_BLOCK)
        while remaining > 0:
            piece = view[offset:offset + remaining]
            self.wfile.write(piece)
            remaining -= len(piece)
            offset = 0

    def _serve_file(self, size, honour_range):
        match = re.fullmatch(r"bytes=(\d+)-(\d*)", self.headers.get("Range") or "")
        if not honour_range or not match:
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(size))
            self.send_header("Accept-Ranges", "bytes" if honour_range else "none")
            self.end_headers()
            self._send_pattern(0, size)
            return
        start = int(match.group(1))
        end = int(match.group(2)) + 1 if match.group(2) else size
        end = min(end, size)
        if start >= size or start >= end:
            self._send(416, b"", extra={"Content-Range": "bytes */%d" % size})
            return
        self.send_response(206)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(end - start))
        self.send_header("Content-Range", "bytes %d-%d/%d" % (start, end - 1, size))
        self.end_headers()
        self._send_pattern(start, end)

    # ---- routes -------------------------------------------------------------------------------
    def _route(self):
        parts = urlsplit(self.path)
        query = parse_qs(parts.query)
        path = parts.path
        if path == "/text":
            self._read_body()
            self._send(200, b"hello from the test server")
        elif path == "/echo" or path.startswith("/api/"):
            body = self._read_body()
            status = int(query.get("status", ["200"])[0])
            # The request line arrived as bytes and was decoded as Latin-1: encode back to
            # recover the exact bytes.
            text = ("%s %s\n" % (self.command, self.path)).encode("latin-1")
            for name, value in self.headers.items():
                text += ("%s: %s\n" % (name, value)).encode("latin-1")
            self._send(status, text + b"\n" + body)
        elif path.startswith("/status/"):
            self._read_body()
            code = int(path[len("/status/"):])
            self._send(code, b"status %d" % code)
        elif path == "/partial":
            self._send(206, b"partial body", extra={"Content-Range": "bytes 0-11/100"})
        elif path.startswith("/file/"):
            self._serve_file(int(path[len("/file/"):]), True)
        elif path.startswith("/norange/"):
            self._serve_file(int(path[len("/norange/"):]), False)
        elif path == "/redirect":
            target = query.get("to", ["/text"])[0]
            self._send(302, b"", extra={"Location": target})
        elif path == "/redirect-loop":
            self._send(302, b"", extra={"Location": "/redirect-loop"})
        elif path == "/stall":
            seconds = float(query.get("seconds", ["20"])[0])
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.flush()
            time.sleep(seconds)
            self.close_connection = True
        elif path == "/zero":
            self._send(200, b"abc\x00def")
        elif path == "/json-utf8":
            self._send(200, JSON_UTF8, content_type="application/json; charset=utf-8")
        elif path == "/proxy.pac":
            port = self.server.server_address[1]
            script = ('function FindProxyForURL(url, host) {\n'
                      '  if (host == "proxied.invalid") return "PROXY 127.0.0.1:%d; DIRECT";\n'
                      '  return "DIRECT";\n'
                      '}\n' % port)
            self._send(200, script.encode("ascii"), content_type="application/x-ns-proxy-autoconfig")
        elif path == "/socks":
            socks = self.server.socks
            self._send(200, b"%d %d" % (socks.port, socks.tunnels))
        else:
            self._send(404, b"no such route")

    def _handle(self):
        try:
            self._route()
        except (BrokenPipeError, ConnectionResetError, ConnectionAbortedError, socket.timeout):
            self.close_connection = True

    do_GET = _handle
    do_POST = _handle
    do_HEAD = _handle


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    socks = None


class Socks4Tunnel:
    """SOCKS4 proxy on 127.0.0.1 that connects every client to `target`, counting the tunnels."""

    def __init__(self, target):
        self.target = target
        self.tunnels = 0
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(16)
        self.port = self.listener.getsockname()[1]
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            client, _ = self.listener.accept()
            threading.Thread(target=self._serve, args=(client,), daemon=True).start()

    @staticmethod
    def _pump(source, sink):
        try:
            while True:
                data = source.recv(65536)
                if not data:
                    break
                sink.sendall(data)
        except OSError:
            pass
        finally:
            for end in (source, sink):
                try:
                    end.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass

    def _serve(self, client):
        with client:
            # Request: version 4, command 1 (connect), port (2), address (4), user id, zero byte.
            head = b""
            while len(head) < 8 or b"\x00" not in head[8:]:
                data = client.recv(512)
                if not data:
                    return
                head += data
            if head[0] != 4 or head[1] != 1:
                client.sendall(b"\x00\x5b" + b"\x00" * 6)  # refused
                return
            upstream = socket.create_connection(self.target)
            self.tunnels += 1
            client.sendall(b"\x00\x5a" + b"\x00" * 6)  # granted
            with upstream:
                back = threading.Thread(target=self._pump, args=(upstream, client), daemon=True)
                back.start()
                self._pump(client, upstream)
                back.join()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port-file", required=True, help="file that receives the port number")
    parser.add_argument("--port", type=int, default=0, help="port to bind (default: a free one)")
    args = parser.parse_args()

    server = Server(("127.0.0.1", args.port), Handler)
    port = server.server_address[1]
    server.socks = Socks4Tunnel(("127.0.0.1", port))
    temporary = args.port_file + ".tmp"
    with open(temporary, "w") as out:
        out.write("%d\n" % port)
    os.replace(temporary, args.port_file)
    try:
        server.serve_forever(poll_interval=0.2)
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
