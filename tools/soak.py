#!/usr/bin/env python3
"""The soak of the game itself (`make soak`): clearway plays with --autoplay, headless, level after
level (wins and losses) for half an hour of game time, and this script reads its resident memory
from /proc while following its trace. It prints resident memory at every level build and every
minute of game time, and fails when

- the game exits with an error,
- no level is built for a long stretch of game time (a screen the autoplay cannot leave), or
- resident memory spreads over more than the limit (2 MB) once every level has been built (each
  level's templates are loaded the first time it is built and stay cached).

    tools/soak.py [--bin build/app/clearway] [--seconds 1800] [--seed 1] [--limit-mb 2]
                  [--stuck-seconds 300]
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import time


def resident_mb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024.0
    except OSError:
        pass
    return None


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--bin", default="build/app/clearway")
    ap.add_argument("--seconds", type=float, default=1800)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--limit-mb", type=float, default=2.0)
    ap.add_argument("--stuck-seconds", type=float, default=300,
                    help="game seconds without a level build that count as a stuck screen")
    args = ap.parse_args()
    if not os.access(args.bin, os.X_OK):
        print(f"soak: {args.bin} is not built", file=sys.stderr)
        return 2

    work = tempfile.mkdtemp(prefix="cw_soak_")
    trace_path = os.path.join(work, "trace.jsonl")
    cmd = [args.bin, "--headless", "--autoplay", "--seconds", str(args.seconds), "--fixed-dt", "0.0166667",
           "--seed", str(args.seed), "--trace", trace_path, "--data-dir", os.path.join(work, "data"),
           "--log-level", "warning"]
    print("soak: " + " ".join(cmd))
    started = time.monotonic()
    game = subprocess.Popen(cmd)

    builds = []      # (game s, level name, resident MB)
    minutes = []     # (game s, resident MB), one per minute of game time
    finished = {True: 0, False: 0}
    last_t = 0.0
    pending = ""
    print(f"{'build':>6} {'game s':>8}  {'level':<10} {'resident MB':>11}")
    trace = None
    while True:
        running = game.poll() is None
        rss = resident_mb(game.pid) if running else None
        if trace is None and os.path.exists(trace_path):
            trace = open(trace_path)
        if trace is not None:
            pending += trace.read()
            *lines, pending = pending.split("\n")
            for line in lines:
                try:
                    e = json.loads(line)
                except ValueError:
                    continue
                last_t = e.get("t", last_t)
                while rss is not None and last_t >= 60.0 * (len(minutes) + 1):
                    minutes.append((60.0 * (len(minutes) + 1), rss))
                if e.get("event") == "level_ready":
                    builds.append((last_t, e.get("name", "?"), rss))
                    shown = f"{rss:11.2f}" if rss is not None else f"{'-':>11}"
                    print(f"{len(builds):6d} {last_t:8.1f}  {e.get('name', '?'):<10} {shown}", flush=True)
                elif e.get("event") == "game_finished":
                    finished[bool(e.get("completed"))] += 1
        if not running:
            break
        time.sleep(0.1)
    rc = game.returncode
    wall = time.monotonic() - started
    if trace is not None:
        trace.close()
    subprocess.run(["rm", "-rf", work])

    print("resident memory by game time:")
    for i in range(0, len(minutes), 6):
        print("  " + "  ".join(f"{t:5.0f} s {mb:6.2f} MB" for t, mb in minutes[i:i + 6]))

    failures = []
    if rc != 0:
        failures.append(f"the game exited with {rc}")
    # The longest stretch of game time without a level build, the end of the run included.
    marks = [0.0] + [t for t, _, _ in builds] + [max(last_t, args.seconds if rc == 0 else last_t)]
    gap, gap_from = max((b - a, a) for a, b in zip(marks, marks[1:]))
    if gap > args.stuck_seconds:
        failures.append(f"no level was built for {gap:.0f} s of game time from {gap_from:.0f} s on (a stuck screen)")
    print(f"soak: {last_t:.0f} s of game time in {wall:.0f} s: {len(builds)} level builds "
          f"({finished[True]} won, {finished[False]} lost), longest stretch without a build {gap:.0f} s")
    # Each level's templates stay cached once it has been built, so memory rises with every level seen
    # the first time. The list is round once the game goes back to a level it built before other ones
    # (a lost level built again does not count); from there on memory must stay flat. A run too short
    # to go round is judged from its second build.
    seen, since = set(), None
    for i, (t, name, _) in enumerate(builds):
        if since is None and name in seen and builds[i - 1][1] != name:
            since = i
        seen.add(name)
    if since is None:
        since = 1
        print("soak: the run did not go round every level; judged from the second build")
    else:
        first = [mb for _, _, mb in builds[:since] if mb is not None]
        print(f"soak: the first round of {len(seen)} levels took memory from {first[0]:.2f} to {max(first):.2f} MB "
              f"(each level's templates loaded once)")
    start_t = builds[since][0] if len(builds) > since else float("inf")
    samples = [mb for _, _, mb in builds[since:] if mb is not None] + [mb for t, mb in minutes if t >= start_t]
    if len(builds) < since + 2 or not samples:
        failures.append(f"only {len(builds)} level builds: nothing to compare")
    else:
        spread = max(samples) - min(samples)
        print(f"soak: resident memory from build {since + 1} ({start_t:.0f} s) on: {min(samples):.2f}..{max(samples):.2f} MB "
              f"(spread {spread:.2f} MB over {len(builds) - since} builds, limit {args.limit_mb:.1f})")
        if spread > args.limit_mb:
            failures.append(f"resident memory spread {spread:.2f} MB")
    for f in failures:
        print("soak: FAILED: " + f)
    if not failures:
        print("soak: flat, and never stuck")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
