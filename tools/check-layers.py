#!/usr/bin/env python3
"""Fails when a source folder includes a folder it must not depend on.

Layers, lowest first: base, platform, core, the features, app. A folder may include its own
layer's folders only where the table below allows it; features never include each other, and
the Qt-free folders include no Qt header. Also fails on any cycle between folders.
"""
import pathlib
import re
import sys

# folder -> (rank, may include folders of the same rank)
LAYERS = {
    "base": (0, False),
    "platform": (1, True),  # its kinds build on each other: picture on system, desktop on picture
    "core": (2, False),
    "imaging": (3, False),
    "library": (3, False),
    "calendar": (3, False),
    "clock": (3, False),
    "exif": (3, False),
    "settings": (3, False),
    "app": (4, False),
}
QT_FREE = ["base", "core", "platform/system", "platform/desktop/win"]
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
QT_HEADER = re.compile(r"^Q[A-Za-z]*(/|$)|^Qt[A-Za-z]*/")


def top(folder):
    return folder.split("/")[0]


def main():
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src")
    errors = []
    edges = set()
    for path in sorted(src.rglob("*")):
        if path.suffix not in {".h", ".cpp", ".inc", ".in"}:
            continue
        rel = path.relative_to(src).as_posix()
        folder = str(pathlib.PurePosixPath(rel).parent)
        owner = top(folder)
        if owner not in LAYERS:
            errors.append(f"{rel}: folder '{owner}' is not in the layer table")
            continue
        rank, same_rank = LAYERS[owner]
        text = path.read_text(encoding="utf-8", errors="replace")
        for kind, name in INCLUDE.findall(text):
            if kind == "<":
                if any(folder == q or folder.startswith(q + "/") for q in QT_FREE) and QT_HEADER.match(name):
                    errors.append(f"{rel}: Qt header <{name}> in a Qt-free folder")
                continue
            target = top(name)
            if target not in LAYERS or target == owner:
                continue
            edges.add((owner, target))
            target_rank = LAYERS[target][0]
            if target_rank > rank or (target_rank == rank and not same_rank):
                errors.append(f'{rel}: "{name}" — {owner} must not depend on {target}')
    errors += cycles(edges)
    for e in errors:
        print(e)
    return 1 if errors else 0


def cycles(edges):
    graph = {}
    for a, b in edges:
        graph.setdefault(a, set()).add(b)
    found, state = [], {}

    def visit(node, stack):
        state[node] = 1
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == 1:
                found.append("cycle between folders: " + " -> ".join(stack[stack.index(nxt):] + [nxt]))
            elif nxt not in state:
                visit(nxt, stack + [nxt])
        state[node] = 2

    for node in sorted(graph):
        if node not in state:
            visit(node, [node])
    return found


if __name__ == "__main__":
    sys.exit(main())
