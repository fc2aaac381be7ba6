#!/usr/bin/env python3
"""tools/include-graph.py on small trees of its own: a clean one passes; one with a cycle between two
game folders, an include of another folder's private header and a README naming a header it lacks
fails with each of them named."""
import os
import subprocess
import sys
import tempfile

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools", "include-graph.py")


def tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)


def run(files):
    with tempfile.TemporaryDirectory() as root:
        tree(root, files)
        p = subprocess.run([sys.executable, TOOL, "--root", root], capture_output=True, text=True)
        return p.returncode, p.stdout


CLEAN = {
    "game/README.md": "# game\n\nPublic headers: none\n",
    "game/Flow.cpp": '#include "level/Builder.h"\n#include "runner/Runner.h"\n',
    "level/README.md": "# level\n\nPublic headers: `Builder.h`\n",
    "level/Builder.h": '#include "runner/Runner.h"\n',
    "level/Hidden.h": "",
    "runner/README.md": "# runner\n\nPublic headers: `Runner.h`\n",
    "runner/Runner.h": '#include "hand/Hand.h"\n',
    "hand/README.md": "# hand\n\nPublic headers: `Hand.h`,\n`Club.h`\n",
    "hand/Hand.h": '#include "runner/Runner.h"\n',  # the one cycle allowed
    "hand/Club.h": "",
}

failures = []
code, out = run(CLEAN)
if code != 0 or "allowed cycle: hand <-> runner" not in out:
    failures.append(f"the clean tree should pass with its allowed cycle (exit {code}):\n{out}")

broken = dict(CLEAN)
broken["level/Builder.cpp"] = '#include "game/Flow.h"\n'  # level -> game -> level
broken["game/Flow.h"] = ""
broken["runner/Run.cpp"] = '#include "level/Hidden.h"\n'
broken["hand/README.md"] = "# hand\n\nPublic headers: `Hand.h`, `Gone.h`\n"
code, out = run(broken)
for expected in ["CYCLE: game <-> hand <-> level <-> runner", "PRIVATE: level/Builder.cpp includes game/Flow.h",
                 "PRIVATE: runner/Run.cpp includes level/Hidden.h", "hand/README.md names Gone.h as public"]:
    if expected not in out:
        failures.append(f"the broken tree should report \"{expected}\":\n{out}")
if code != 1:
    failures.append(f"the broken tree should exit 1, not {code}")

no_line = dict(CLEAN)
no_line["level/README.md"] = "# level\n\nNo list here.\n"
code, out = run(no_line)
if code != 1 or "level/README.md needs one line" not in out:
    failures.append(f"a README without its public headers should fail:\n{out}")

for f in failures:
    print("FAIL:", f)
print("ok" if not failures else f"{len(failures)} failure(s)")
sys.exit(1 if failures else 0)
