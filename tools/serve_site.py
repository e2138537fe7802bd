#!/usr/bin/env python3
"""Serves the browser build (build/web/site) on the loopback address.

Sends the headers that make the page cross-origin isolated, which the game's threads need,
unless --no-isolation asks to leave them out (as a plain static host would). The site's page
and service worker are asked for again each time, and the files it names by their content's hash
may be kept for ever; --no-cache-headers sends no cache header at all, as a plain static host
(whose browsers then guess). Takes the given
port or, when it is taken, the next free one, and prints the address on the first line.
"""
import argparse
import functools
import http.server
import os
import sys


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    isolation = True
    cache_headers = True

    def end_headers(self):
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


SiteHandler.extensions_map = {**SiteHandler.extensions_map, ".wasm": "application/wasm",
                              ".js": "text/javascript"}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--site", default=os.path.join(os.path.dirname(__file__), "..",
                                                       "build", "web", "site"))
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--no-isolation", action="store_true")
    parser.add_argument("--no-cache-headers", action="store_true")
    options = parser.parse_args()
    SiteHandler.isolation = not options.no_isolation
    SiteHandler.cache_headers = not options.no_cache_headers
    handler = functools.partial(SiteHandler, directory=os.path.abspath(options.site))
    http.server.ThreadingHTTPServer.allow_reuse_address = False
    for port in range(options.port, options.port + 100):
        try:
            server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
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
