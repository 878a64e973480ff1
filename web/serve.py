#!/usr/bin/env python3
"""Serves the web site on this machine's loopback, as `make web` does.

    web/serve.py SITE_DIR [PORT]        (default port 8000; 0 picks a free one)

A file with a precompressed copy beside it (FILE.br, FILE.gz) is sent as that
copy, with Content-Encoding, to a browser that accepts the encoding; any
other request gets the file as it is. A port already in use is reported in
one line, with exit status 2.
"""
import errno
import http.server
import os
import sys

# The encodings the site's copies are made in, the best first.
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


def accepted(header):
    """The encodings an Accept-Encoding header allows (q=0 refuses one)."""
    names = set()
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        q = params.strip()
        if q.startswith("q="):
            try:
                if float(q[2:]) == 0:
                    continue
            except ValueError:
                continue
        names.add(name.strip().lower())
    return names


class Handler(http.server.SimpleHTTPRequestHandler):
    # Keep-alive: a page's dozen files come over one or two connections.
    protocol_version = "HTTP/1.1"
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".html": "text/html; charset=utf-8",
        ".js": "text/javascript",
        ".mjs": "text/javascript",
        ".wasm": "application/wasm",
        ".ttf": "font/ttf",
        ".res": "application/octet-stream",
        ".json": "application/json",
        ".webmanifest": "application/manifest+json",
        ".png": "image/png",
    }

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        if os.path.isfile(path):
            allowed = accepted(self.headers.get("Accept-Encoding"))
            for name, suffix in ENCODINGS:
                packed = path + suffix
                if name in allowed and os.path.isfile(packed):
                    return self.send_packed(path, packed, name)
        return super().send_head()

    def send_packed(self, path, packed, encoding):
        f = open(packed, "rb")
        try:
            size = os.fstat(f.fileno()).st_size
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(path))
            self.send_header("Content-Encoding", encoding)
            self.send_header("Content-Length", str(size))
            self.send_header("Last-Modified", self.date_time_string(os.path.getmtime(path)))
            self.end_headers()
            return f
        except Exception:
            f.close()
            raise

    def end_headers(self):
        # What is sent depends on Accept-Encoding: caches must keep both.
        self.send_header("Vary", "Accept-Encoding")
        super().end_headers()

    def log_message(self, format, *args):
        pass


def main():
    if len(sys.argv) not in (2, 3):
        print("usage: web/serve.py SITE_DIR [PORT]", file=sys.stderr)
        return 2
    site = sys.argv[1]
    if not os.path.isfile(os.path.join(site, "index.html")):
        print(f"{site}/index.html is not there: build the site first (make web-build)",
              file=sys.stderr)
        return 2
    try:
        port = int(sys.argv[2]) if len(sys.argv) == 3 else 8000
    except ValueError:
        print(f"the port must be a number, not {sys.argv[2]}", file=sys.stderr)
        return 2
    handler = lambda *a, **k: Handler(*a, directory=site, **k)
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    except OSError as e:
        if e.errno == errno.EADDRINUSE:
            print(f"port {port} on 127.0.0.1 is already in use: stop what serves there, "
                  "or choose another port (make web WEB_PORT=8080)", file=sys.stderr)
        else:
            print(f"cannot serve on port {port}: {e.strerror}", file=sys.stderr)
        return 2
    with server:
        print(f"Serving {site}/ on http://127.0.0.1:{server.server_address[1]}/ (Ctrl+C stops)",
              flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
