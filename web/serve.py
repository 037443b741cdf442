#!/usr/bin/env python3
"""Serves the page's folder on 127.0.0.1 the way a web host should: a file
with a compressed copy beside it (FILE.br, Brotli, or FILE.gz, gzip; made by
web/site.py) is sent compressed, with its Content-Encoding, to a browser that
accepts it, Brotli first.

    serve.py --port 8080 --dir build-web
"""

import argparse
import functools
import http.server
import os
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    """Static files, the precompressed copy when there is one."""

    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".data": "application/octet-stream"})

    def send_head(self):
        path = self.translate_path(self.path)
        accepted = {t.split(";")[0].strip() for t in self.headers.get("Accept-Encoding", "").split(",")}
        coding = next((c for c, ext in (("br", ".br"), ("gzip", ".gz"))
                       if c in accepted and os.path.isfile(path + ext)), None)
        if coding is None or not os.path.isfile(path):
            return super().send_head()
        packed = path + (".br" if coding == "br" else ".gz")
        f = open(packed, "rb")  # noqa: SIM115 - the caller sends and closes it
        size = os.fstat(f.fileno()).st_size
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", coding)
        self.send_header("Content-Length", str(size))
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Last-Modified", self.date_time_string(os.path.getmtime(packed)))
        self.end_headers()
        return f


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--port", type=int, default=8080)
    ap.add_argument("--dir", default=".")
    a = ap.parse_args()
    handler = functools.partial(Handler, directory=a.dir)
    with http.server.ThreadingHTTPServer(("127.0.0.1", a.port), handler) as httpd:
        httpd.serve_forever()
    return 0


if __name__ == "__main__":
    sys.exit(main())
