#!/usr/bin/env python3
"""Turns a built site into one whose files can never mix across versions.

Every file but index.html, the service worker and favicon.ico moves into files/HASH/, HASH
taken from the content of them all, and index.html names them there. A deploy therefore
changes index.html and nothing else in place: a page loads either the old set whole (whose
folder a host may keep for the tabs still open on it) or the new one whole, and the host
may let browsers cache everything under files/ for ever. References inside the set are
relative and stay as they are; index.html also gets links that fetch the whole set at once.
Beside each file that gzip makes smaller lies NAME.gz, for a host that sends it compressed
(tools/serve_site.py does); a host that does not simply never sends those.
  seal_site.py BUILT_FOLDER SITE_FOLDER    (SITE_FOLDER is emptied first)
"""
import gzip
import hashlib
import os
import re
import shutil
import sys

import bundle_modules

# Asked for by name, from the site's root: these keep their place.
unsealed = {"index.html", "sw.js", "favicon.ico"}


def files_of(folder):
    for base, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(base, name)
            yield os.path.relpath(path, folder).replace(os.sep, "/")


def preloads(prefix, sealed):
    """Links that fetch the page's modules and the program at once, with the page: each
    otherwise waits for the one that names it, a round trip apiece (seconds on a slow
    network). Each is fetched the way its user asks for it, or the browser fetches it twice.
    The threads' script is asked for by workers, which no link can name; fetched here it
    waits in the browser's cache (the host lets it keep files/) instead of costing the
    workers a round trip after gravenhold.js has arrived. The largest first."""
    links = []
    program = {"gravenhold.wasm": 'as="fetch" crossorigin', "gravenhold.js": 'as="script"',
               "gravenhold.worker.js": 'as="fetch" crossorigin'}
    for name, kind in program.items():
        if name in sealed:
            links.append('<link rel="preload" href="%s%s" %s>' % (prefix, name, kind))
    for name in sealed:
        if name.startswith("page/") and name.endswith(".js"):
            links.append('<link rel="modulepreload" href="%s%s">' % (prefix, name))
    return "".join(link + "\n" for link in links)


def compress(site):
    """NAME.gz beside every file that gzip makes smaller; no time stamp inside, so that the
    same site gives the same bytes."""
    for name in list(files_of(site)):
        path = os.path.join(site, name)
        with open(path, "rb") as f:
            data = f.read()
        packed = gzip.compress(data, compresslevel=9, mtime=0)
        if len(packed) < len(data):
            with open(path + ".gz", "wb") as f:
                f.write(packed)


def seal(built, site):
    contents = {}
    for name in sorted(f for f in files_of(built) if f not in unsealed):
        with open(os.path.join(built, name), "rb") as f:
            contents[name] = f.read()
    # The page's modules reached from start.js go as one file in its place; boot.js, which
    # must run in any browser with modules to say what is missing, stays apart.
    if "page/start.js" in contents:
        try:
            joined, parts = bundle_modules.bundle(
                lambda name: contents["page/" + name].decode("utf-8"), "start.js")
        except (bundle_modules.BundleError, KeyError) as error:
            sys.exit("seal_site: the page's modules: %s" % error)
        contents["page/start.js"] = joined.encode("utf-8")
        for name in parts:
            del contents["page/" + name]
    sealed = sorted(contents)
    digest = hashlib.sha256()
    for name in sealed:
        digest.update(name.encode() + b"\0" + contents[name] + b"\0")
    prefix = "files/" + digest.hexdigest()[:16] + "/"

    if os.path.isdir(site):
        shutil.rmtree(site)
    for name in sealed:
        target = os.path.join(site, prefix, name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as f:
            f.write(contents[name])
    for name in unsealed - {"index.html"}:
        if os.path.exists(os.path.join(built, name)):
            shutil.copyfile(os.path.join(built, name), os.path.join(site, name))

    with open(os.path.join(built, "index.html"), encoding="utf-8") as f:
        page = f.read()
    named = set(sealed)

    def moved(match):
        ref = match.group(2)
        return match.group(1) + (prefix + ref if ref in named else ref) + '"'

    page = re.sub(r'((?:src|href)=")([^"]*)"', moved, page)
    page = page.replace("</head>", preloads(prefix, sealed) + "</head>", 1)
    with open(os.path.join(site, "index.html"), "w", encoding="utf-8") as f:
        f.write(page)
    compress(site)
    return prefix


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.splitlines()[-1].strip())
    seal(sys.argv[1], sys.argv[2])


if __name__ == "__main__":
    main()
