#!/usr/bin/python3
# SPDX-License-Identifier: Zlib
"""Serves a built Tavlo site on 127.0.0.1, gzip-compressed for browsers that accept it.

Most of the site is the packed images and sounds, which compress about eight to one; each file
is compressed once, when first asked for, and kept.

usage: serve.py SITE-DIR PORT
"""
import functools
import gzip
import http.server
import os
import sys

COMPRESSED = {}


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".data": "application/octet-stream",
                      ".js": "text/javascript"}

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        if "gzip" not in self.headers.get("Accept-Encoding", "") or not os.path.isfile(path):
            return super().send_head()
        stamp = os.stat(path).st_mtime_ns
        if COMPRESSED.get(path, (None,))[0] != stamp:
            with open(path, "rb") as f:
                COMPRESSED[path] = (stamp, gzip.compress(f.read(), 9, mtime=0))
        body = COMPRESSED[path][1]
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-cache")
        self.end_headers()
        return _Body(body)

    def log_message(self, *args):
        pass


class _Body:
    """What copyfile reads the compressed body from."""

    def __init__(self, data):
        self.data = data

    def read(self, *_):
        data, self.data = self.data, b""
        return data

    def close(self):
        pass


def main():
    site, port = sys.argv[1], int(sys.argv[2])
    handler = functools.partial(Handler, directory=site)
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as server:
        server.serve_forever()


if __name__ == "__main__":
    main()
