#!/usr/bin/env python3
"""The engine's include graph by folder: checks that no folder includes one above it and that no
files include each other in a cycle. Prints the folder graph; --dot writes it for Graphviz.

    python3 tools/engine-layers.py          # the check (exit 1 on an upward arrow or a cycle)
    python3 tools/engine-layers.py --dot | dot -Tpng > layers.png
"""
import os
import re
import sys

# Bottom to top. A folder may include its own files and those of folders earlier in this list.
# platform sits below the screen interface and the renderer because input, the window and the screen
# size are what those two read; it needs only the frame loop (its services are engine systems).
LAYERS = ["core", "scene", "tween", "runtime", "platform", "mesh", "path", "anim", "physics", "ui",
          "render", "fracture"]

INCLUDE = re.compile(r'^\s*#\s*include\s+"(engine/[^"]+)"', re.M)


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    engine = os.path.join(root, "engine")
    files = {}
    for dirpath, _, names in os.walk(engine):
        for n in names:
            if n.endswith((".h", ".cpp")):
                path = os.path.relpath(os.path.join(dirpath, n), root)
                with open(os.path.join(root, path), encoding="utf-8") as f:
                    files[path] = INCLUDE.findall(f.read())
    problems = []
    folders = {}
    for path, includes in sorted(files.items()):
        here = path.split("/")[1]
        if here not in LAYERS:
            problems.append(f"{path}: folder engine/{here} has no place in LAYERS")
            continue
        for inc in includes:
            there = inc.split("/")[1]
            if inc not in files:
                problems.append(f"{path}: includes {inc}, which does not exist")
                continue
            if there == here:
                continue
            folders.setdefault(here, set()).add(there)
            if there not in LAYERS or LAYERS.index(there) > LAYERS.index(here):
                problems.append(f"{path}: includes {inc}, above engine/{here}")
    problems += file_cycles(files)

    if "--dot" in sys.argv:
        print("digraph engine {\n  rankdir=BT;")
        for a in LAYERS:
            for b in sorted(folders.get(a, ())):
                print(f'  "{a}" -> "{b}";')
        print("}")
    else:
        for a in reversed(LAYERS):
            print(f"{a:9} -> {' '.join(sorted(folders.get(a, ()), key=LAYERS.index)) or '(nothing)'}")
    for p in problems:
        print("engine-layers: " + p, file=sys.stderr)
    if problems:
        return 1
    if "--dot" not in sys.argv:
        print(f"engine-layers: {len(files)} files, no upward include and no cycle")
    return 0


def file_cycles(files):
    """Header cycles (a.h includes b.h includes a.h), found by depth-first search."""
    graph = {p: [i for i in incs if i in files] for p, incs in files.items() if p.endswith(".h")}
    state, stack, found = {}, [], []

    def visit(node):
        state[node] = 1
        stack.append(node)
        for nxt in graph.get(node, ()):
            if state.get(nxt) == 1:
                found.append(" -> ".join(stack[stack.index(nxt):] + [nxt]))
            elif nxt not in state:
                visit(nxt)
        stack.pop()
        state[node] = 2

    for n in sorted(graph):
        if n not in state:
            visit(n)
    return ["include cycle: " + c for c in found]


if __name__ == "__main__":
    sys.exit(main())
