#!/usr/bin/env python3
"""Serves the browser build (build/web/site) on the loopback address.

Sends the headers that make the page cross-origin isolated, which the game's threads need,
unless --no-isolation asks to leave them out (as a plain static host would). The site's page
and service worker are asked for again each time, and the files it names by their content's hash
may be kept for ever; --no-cache-headers sends no cache header at all, as a plain static host
(whose browsers then guess). A file with a NAME.gz beside it (tools/seal_site.py makes them)
goes as that, with Content-Encoding: gzip, to a browser that accepts it, unless
--no-compression. Takes the given port or, when it is taken, the next free one, and prints the
address on the first line.
"""
import argparse
import functools
import http.server
import os
import sys
import urllib.parse


def accepts_gzip(header):
    """Whether an Accept-Encoding header lets gzip through (a q of 0 refuses it)."""
    for item in header.split(","):
        coding, _, rest = item.strip().partition(";")
        if coding.strip().lower() in ("gzip", "*"):
            quality = rest.strip()
            if not quality.startswith("q="):
                return True
            try:
                return float(quality[2:]) > 0
            except ValueError:
                return False
    return False


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    isolation = True
    cache_headers = True
    compression = True
    encoding = None  # "gzip" while the file sent is its NAME.gz
    vary = False  # the file has a NAME.gz: what is sent depends on Accept-Encoding

    def send_head(self):
        # The request is answered as one for NAME.gz, so that the rest (the 304 when unchanged,
        # the length) is the base class's; guess_type and end_headers say what it holds.
        self.encoding, self.vary = None, False
        if self.compression:
            local = self.translate_path(self.path)
            path = urllib.parse.urlsplit(self.path).path
            if os.path.isdir(local) and path.endswith("/"):
                local, path = os.path.join(local, "index.html"), path + "index.html"
            if os.path.isfile(local + ".gz"):
                self.vary = True
                if accepts_gzip(self.headers.get("Accept-Encoding", "")):
                    self.encoding = "gzip"
                    self.path = path + ".gz"
        return super().send_head()

    def guess_type(self, path):
        return super().guess_type(path[:-len(".gz")] if self.encoding else path)

    def end_headers(self):
        if self.encoding:
            self.send_header("Content-Encoding", self.encoding)
        if self.vary:
            # A cache between must not give the compressed bytes to a browser that asked plain.
            self.send_header("Vary", "Accept-Encoding")
        if self.isolation:
            self.send_header("Cross-Origin-Opener-Policy", "same-origin")
            self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        if self.cache_headers:
            sealed = self.path.startswith("/files/")
            self.send_header("Cache-Control",
                             "public, max-age=31536000, immutable" if sealed else "no-cache")
        super().end_headers()

    def log_message(self, *args):
        pass


class SiteServer(http.server.ThreadingHTTPServer):
    allow_reuse_address = False
    # A page asks for its files all at once; the default backlog of 5 drops the rest of the
    # connections, which the browser tries again only a second or more later.
    request_queue_size = 64

    def handle_error(self, request, client_address):
        # A browser that drops a connection mid-answer (a page closed, a download given up) is
        # ordinary, not worth a traceback among a test's output; anything else is printed.
        if isinstance(sys.exc_info()[1], ConnectionError):
            return
        super().handle_error(request, client_address)


SiteHandler.extensions_map = {**SiteHandler.extensions_map, ".wasm": "application/wasm",
                              ".js": "text/javascript"}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--site", default=os.path.join(os.path.dirname(__file__), "..",
                                                       "build", "web", "site"))
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--no-isolation", action="store_true")
    parser.add_argument("--no-cache-headers", action="store_true")
    parser.add_argument("--no-compression", action="store_true")
    options = parser.parse_args()
    SiteHandler.isolation = not options.no_isolation
    SiteHandler.cache_headers = not options.no_cache_headers
    SiteHandler.compression = not options.no_compression
    handler = functools.partial(SiteHandler, directory=os.path.abspath(options.site))
    for port in range(options.port, options.port + 100):
        try:
            server = SiteServer(("127.0.0.1", port), handler)
            break
        except OSError:
            continue
    else:
        sys.exit("serve_site: no free port from %d on" % options.port)
    print("http://127.0.0.1:%d/" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
