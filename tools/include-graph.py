#!/usr/bin/env python3
"""The include graph between the game's folders.

Prints, for every pair of game folders, how many includes go from one to the other, then every cycle
(strongly connected group of folders) and every include of a header another folder keeps private (a
header whose first comment line starts "Private to"). Exits 1 when a cycle other than the allowed
runner <-> hand pair, or an include of a private header, is found.

    python3 tools/include-graph.py            # the summary
    python3 tools/include-graph.py --edges    # also every include behind each edge
    python3 tools/include-graph.py --dot      # the graph for Graphviz
"""
import os
import re
import sys
from collections import defaultdict

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FOLDERS = ["game", "level", "runner", "hand", "obstacles", "end", "ui", "events"]
ALLOWED = [{"runner", "hand"}]  # the runner holds his hand and the hand its runner: both sides need the other
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def private(header):
    try:
        with open(os.path.join(ROOT, header)) as f:
            first = f.readline()
    except OSError:
        return False
    return first.startswith("// Private to")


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
    bad = 0
    for group in cycles(edges):
        allowed = group in ALLOWED
        bad += 0 if allowed else 1
        print(("allowed cycle: " if allowed else "CYCLE: ") + " <-> ".join(sorted(group)))
    for (a, b), incs in sorted(edges.items()):
        for file, header in incs:
            if private(header):
                bad += 1
                print(f"PRIVATE: {file} includes {header}")
    print("ok" if bad == 0 else f"{bad} problem(s)")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
