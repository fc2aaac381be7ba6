#!/usr/bin/env python3
"""The include graph between the game's folders.

Prints, for every pair of game folders, how many includes go from one to the other, then every cycle
(strongly connected group of folders) and every include of a header another folder keeps private.

Each game folder's README.md says which of its headers the other game folders may include, in a
paragraph of its own:

    Public headers: `PlayerScript.h`, `FlagCheckpoint.h`
    Public headers: none

Every other header of the folder is private to it. Exits 1 when a cycle other than the allowed
runner <-> hand pair is found, a folder includes another's private header, or a README lacks the
line or names a header the folder does not have. The app, the autoplay, the tests and the benchmarks
are not game folders: they may include any header.

    python3 tools/include-graph.py              # the summary and the check
    python3 tools/include-graph.py --edges      # also every include behind each edge
    python3 tools/include-graph.py --dot        # the graph for Graphviz (dot -Tsvg)
    python3 tools/include-graph.py --root DIR   # check another tree laid out the same way
"""
import os
import re
import sys
from collections import defaultdict

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
if "--root" in sys.argv:
    ROOT = os.path.abspath(sys.argv[sys.argv.index("--root") + 1])
FOLDERS = ["game", "level", "track", "runner", "hand", "obstacles", "end", "ui", "events"]
ALLOWED = [{"runner", "hand"}]  # the runner holds his hand and the hand its runner: both sides need the other
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
PUBLIC = re.compile(r"^Public headers:(.*(?:\n.+)*)", re.M)  # the line and any lines up to a blank one


def public_headers(folder, problems):
    """The headers `folder` lets the other game folders include (per its README), or None without a README."""
    d = os.path.join(ROOT, folder)
    readme = os.path.join(d, "README.md")
    try:
        with open(readme) as f:
            text = f.read()
    except OSError:
        problems.append(f"README: {folder}/README.md is missing: it must name the folder's public headers")
        return set()
    found = PUBLIC.findall(text)
    if len(found) != 1:
        problems.append(f"README: {folder}/README.md needs one line \"Public headers: `A.h`, ...\" (or \"none\"), "
                        f"found {len(found)}")
        return set()
    names = set(re.findall(r"`([^`]+)`", found[0]))
    if not names and found[0].strip() != "none" and not found[0].strip().startswith("none "):
        problems.append(f"README: {folder}/README.md: \"Public headers:\" names no header in backticks and is not \"none\"")
    for name in sorted(names):
        if not os.path.isfile(os.path.join(d, name)):
            problems.append(f"README: {folder}/README.md names {name} as public, but {folder}/{name} does not exist")
    return {f"{folder}/{n}" for n in names}


def scan():
    edges = defaultdict(list)  # (from, to) -> [(file, header)]
    for folder in FOLDERS:
        d = os.path.join(ROOT, folder)
        if not os.path.isdir(d):
            continue
        for name in sorted(os.listdir(d)):
            if not name.endswith((".h", ".cpp")):
                continue
            with open(os.path.join(d, name)) as f:
                for line in f:
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = m.group(1).split("/")[0]
                    if target in FOLDERS and target != folder:
                        edges[(folder, target)].append((f"{folder}/{name}", m.group(1)))
    return edges


def cycles(edges):
    """Strongly connected groups of more than one folder (Tarjan)."""
    graph = defaultdict(set)
    for a, b in edges:
        graph[a].add(b)
    index, low, stack, on, out, n = {}, {}, [], set(), [], [0]

    def visit(v):
        index[v] = low[v] = n[0]
        n[0] += 1
        stack.append(v)
        on.add(v)
        for w in sorted(graph[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = set()
            while True:
                w = stack.pop()
                on.discard(w)
                group.add(w)
                if w == v:
                    break
            if len(group) > 1:
                out.append(group)

    for v in FOLDERS:
        if v not in index:
            visit(v)
    return out


def main():
    edges = scan()
    if "--dot" in sys.argv:
        print("digraph game {")
        for (a, b), incs in sorted(edges.items()):
            print(f'  "{a}" -> "{b}" [label="{len(incs)}"];')
        print("}")
        return 0
    for (a, b), incs in sorted(edges.items()):
        print(f"{a:9s} -> {b:9s} {len(incs):3d}")
        if "--edges" in sys.argv:
            for file, header in incs:
                print(f"    {file}: {header}")
    problems = []
    public = set()
    for folder in FOLDERS:
        if os.path.isdir(os.path.join(ROOT, folder)):
            public |= public_headers(folder, problems)
    for group in cycles(edges):
        if group in ALLOWED:
            print("allowed cycle: " + " <-> ".join(sorted(group)))
        else:
            problems.append("CYCLE: " + " <-> ".join(sorted(group)))
    for (a, b), incs in sorted(edges.items()):
        for file, header in incs:
            if header not in public:
                problems.append(f"PRIVATE: {file} includes {header}, which {b}/README.md does not name as public")
    for p in problems:
        print(p)
    print("ok" if not problems else f"{len(problems)} problem(s)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
