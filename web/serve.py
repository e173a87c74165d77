#!/usr/bin/python3
# SPDX-License-Identifier: Zlib
"""Serves a built Tavlo site on 127.0.0.1, as any static host should serve it.

- Each file goes out compressed where the browser accepts gzip and the build left a gzip copy
  beside it (NAME.gz, made once when the site was built), else as it is.
- Every answer carries validators (an ETag and Last-Modified) and "Cache-Control: no-cache":
  the browser keeps the files but asks each time whether they changed, which costs a
  "304 Not Modified" without a body for each file that did not, since the file names stay
  the same from build to build. The service worker (sw.js) is what plays offline.

usage: serve.py SITE-DIR PORT
"""
import email.utils
import functools
import http.server
import os
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"  # every answer has its length: connections are kept
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".data": "application/octet-stream",
                      ".js": "text/javascript", ".webmanifest": "application/manifest+json"}

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            if not self.path.split("?")[0].endswith("/"):
                return super().send_head()  # the redirect to the folder's own address
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path):
            return super().send_head()
        body = path
        packed = "gzip" in self.headers.get("Accept-Encoding", "") and os.path.isfile(path + ".gz")
        if packed:
            body = path + ".gz"
        stat = os.stat(body)
        # The two forms of a file are two representations: each has its own tag.
        tag = '"%x-%x%s"' % (stat.st_mtime_ns, stat.st_size, "-gz" if packed else "")
        modified = email.utils.formatdate(stat.st_mtime, usegmt=True)
        if self.unchanged(tag, stat.st_mtime):
            self.send_response(304)
            self.send_validators(tag, modified)
            self.end_headers()
            return None
        f = open(body, "rb")
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        if packed:
            self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(stat.st_size))
        self.send_validators(tag, modified)
        self.end_headers()
        return f

    def unchanged(self, tag, mtime):
        """Whether the request's validators match the file's: If-None-Match decides where the
        request has it, else If-Modified-Since."""
        match = self.headers.get("If-None-Match")
        if match is not None:
            return tag in [t.strip() for t in match.split(",")] or match.strip() == "*"
        since = self.headers.get("If-Modified-Since")
        if since is None:
            return False
        try:
            return int(mtime) <= email.utils.parsedate_to_datetime(since).timestamp()
        except (TypeError, ValueError, OverflowError):
            return False

    def send_validators(self, tag, modified):
        self.send_header("ETag", tag)
        self.send_header("Last-Modified", modified)
        self.send_header("Cache-Control", "no-cache")
        self.send_header("Vary", "Accept-Encoding")

    def log_message(self, *args):
        pass


def main():
    site, port = sys.argv[1], int(sys.argv[2])
    handler = functools.partial(Handler, directory=site)
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as server:
        server.serve_forever()


if __name__ == "__main__":
    main()
