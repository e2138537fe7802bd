"""Joins a page's ES modules into one, for tools/seal_site.py.

A browser asks for a module's imports only once it has it, and a host over HTTP/1.1 takes six
requests at a time: nine small modules cost the page two or three round trips more before the
game can start (over a second on a slow network). The modules stay as they are in the source,
each testable alone; the site gets one file.

Each imported module becomes a function's scope inside the entry module, run once, in the order
the browser would run them (an import's imports first); its exports are what the function
returns, its imports constants taken from those. Only the forms the page uses are understood:
`import { a, b as c } from './x.js';` and `export` before a function, class, const or let.
Anything else stops the sealing, rather than ship a page that differs from its source.
"""
import re

IMPORT = re.compile(r"^import\s*\{([^}]*)\}\s*from\s*'\./([\w.-]+\.js)';[ \t]*$", re.M)
EXPORTED = re.compile(
    r"^export\s+(?:async\s+)?(?:function\*?|class|const|let)\s+([\w$]+)", re.M)
EXPORT = re.compile(r"^export\s+(?=(?:async\s+)?(?:function|class|const|let)\b)", re.M)
# What is left of an import or export once the forms above are taken out.
OTHER = re.compile(r"^\s*(?:import\s*[\w{*'\"]|export\b)", re.M)


class BundleError(Exception):
    pass


def scope_name(module):
    return "module$" + re.sub(r"\W", "_", module[:-len(".js")])


def bundle(read, entry):
    """The entry module (a name beside the others) with every module it imports inside it, and
    the names of those joined in. `read(name)` gives a module's text."""
    order, done = [], set()

    def visit(name, path):
        if name in path:
            raise BundleError("modules import each other: " + " -> ".join(path + [name]))
        if name in done:
            return
        source = read(name)
        left = OTHER.search(EXPORT.sub("", IMPORT.sub("", source)))
        if left:
            line = source[left.start():].splitlines()[0]
            raise BundleError("%s: an import or export not understood: %s" % (name, line))
        for match in IMPORT.finditer(source):
            visit(match.group(2), path + [name])
        done.add(name)
        order.append(name)

    visit(entry, [])

    def taken(match):
        names = ", ".join(n.strip().replace(" as ", ": ") for n in match.group(1).split(",")
                          if n.strip())
        return "const { %s } = %s;" % (names, scope_name(match.group(2)))

    parts = []
    for name in order:
        source = read(name)
        body = EXPORT.sub("", IMPORT.sub(taken, source))
        if name == entry:
            parts.append(body)
        else:
            exports = ", ".join(EXPORTED.findall(source))
            parts.append("// %s\nconst %s = (() => {\n%s\nreturn { %s };\n})();\n"
                         % (name, scope_name(name), body.rstrip("\n"), exports))
    return "\n".join(parts), order[:-1]
