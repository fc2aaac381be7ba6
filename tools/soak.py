#!/usr/bin/env python3
"""The soak of the game itself (`make soak`, `make soak-offscreen`): clearway plays with --autoplay
level after level (wins and losses) while this script reads its resident memory from /proc and
follows its trace. It prints the curve (resident memory at every level build, the peak and the last
figure of every level, and one figure per minute of game time) and fails when

- the game exits with an error,
- no level is built for a long stretch of game time (a screen the autoplay cannot leave),
- resident memory is not flat after the first level: from the second level on, the most each level
  takes (its peak) spreads over more than the limit, or, offscreen, the least each holds (its low,
  once the level before it is cleared) does, or
- resident memory goes over the ceiling (when one is given).

At the highest reading it also tells how much was mapped files (the code of the game, its libraries and
the GL driver: fixed by what is linked and what the driver runs) and how much anonymous memory.

Within a level memory rises as it is played (pieces, the end platform) and falls when it is cleared;
that swing is the level's working set, not growth, so levels are compared by their peaks and lows.
Memory is read every 20 ms, and every 2 ms while a level is built (from level_build_started to
level_ready), where the old level's pages are given back for a frame or two before the new one
takes them.
Headless the game runs some thirty times faster than real time and a level is cleared and built in
a few milliseconds, too short for the readings to see every low, so only the peaks are judged there.

Headless (the default): half an hour of game time, flat within 2 MiB. Offscreen (--offscreen, drawn
by the GL driver at 540x960 unless told otherwise): ten levels in a row, at most 130 MiB and flat
within 5 MiB, so memory the end platform takes is seen to be given back at the next build.

    tools/soak.py [--bin build/app/clearway] [--offscreen [--window WxH]] [--seconds S] [--levels N]
                  [--seed 1] [--limit-mb L] [--max-mb M] [--stuck-seconds 300]
"""
import argparse
import json
import os
import signal
import subprocess
import sys
import tempfile
import time


def resident_mib(pid):
    """Resident MiB of the process and its parts, from one reading: (all, file-backed, anonymous, shared).
    File-backed pages are the code of the game, its libraries and the GL driver; anonymous ones its heaps,
    stacks and the driver's buffers; shared ones files on a memory file system and shared memory. None
    when the process is gone."""
    parts = {}
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                key = line.split(":")[0]
                if key in ("VmRSS", "RssFile", "RssAnon", "RssShmem"):
                    parts[key] = int(line.split()[1]) / 1024.0
    except OSError:
        return None
    if "VmRSS" not in parts:
        return None
    return parts["VmRSS"], parts.get("RssFile"), parts.get("RssAnon"), parts.get("RssShmem")


def options():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--bin", default="build/app/clearway")
    ap.add_argument("--offscreen", action="store_true", help="draw every frame offscreen instead of headless")
    ap.add_argument("--window", default="540x960", help="the offscreen frame size")
    ap.add_argument("--seconds", type=float, help="game seconds to play (headless default 1800)")
    ap.add_argument("--levels", type=int, help="stop once this many level builds have been played (offscreen default 10)")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--limit-mb", type=float, help="the allowed spread of the levels' peaks and lows from the "
                                                  "second level on (MiB; headless 2, offscreen 5)")
    ap.add_argument("--max-mb", type=float, help="the ceiling (MiB; offscreen 130, headless none)")
    ap.add_argument("--stuck-seconds", type=float, default=300,
                    help="game seconds without a level build that count as a stuck screen")
    args = ap.parse_args()
    if args.levels is None and args.seconds is None and args.offscreen:
        args.levels = 10
    if args.seconds is None:
        # Ten levels take about twelve minutes of game time; the stop comes from the level count.
        args.seconds = 1800 if args.levels is None else 240.0 * args.levels
    if args.limit_mb is None:
        args.limit_mb = 5.0 if args.offscreen else 2.0
    if args.max_mb is None and args.offscreen:
        args.max_mb = 130.0
    return args


class Level:
    """One level build and what resident memory did until the next one."""

    def __init__(self, number, t, name, rss):
        self.number, self.t, self.name = number, t, name
        self.ready = rss
        self.peak = rss
        self.low = rss
        self.last = rss
        self.end_platform = None  # resident memory when the end slide started, if it did
        self.outcome = ""

    def sample(self, rss):
        if rss is None:
            return
        if self.ready is None:
            self.ready = rss
        self.peak = rss if self.peak is None else max(self.peak, rss)
        self.low = rss if self.low is None else min(self.low, rss)
        self.last = rss


def fmt(mb):
    return f"{mb:8.2f}" if mb is not None else f"{'-':>8}"


def main():
    args = options()
    if not os.access(args.bin, os.X_OK):
        print(f"soak: {args.bin} is not built", file=sys.stderr)
        return 2

    work = tempfile.mkdtemp(prefix="cw_soak_")
    trace_path = os.path.join(work, "trace.jsonl")
    display = ["--offscreen", "--window", args.window] if args.offscreen else ["--headless"]
    cmd = [args.bin, *display, "--autoplay", "--seconds", str(args.seconds), "--fixed-dt", "0.0166667",
           "--seed", str(args.seed), "--trace", trace_path, "--data-dir", os.path.join(work, "data"),
           "--log-level", "warning"]
    print("soak: " + " ".join(cmd), flush=True)
    started = time.monotonic()
    game = subprocess.Popen(cmd)

    levels = []      # Level, one per level build
    minutes = []     # (game s, resident MiB), one per minute of game time
    samples = []     # (game s, resident MiB), every reading
    highest = None   # (resident, file-backed, anonymous MiB) at the highest reading
    finished = {True: 0, False: 0}
    last_t = 0.0
    pending = ""
    stopped = False  # the script stopped the game once it had played the levels asked for
    building = False  # between a level_build_started and its level_ready: readings come fast
    print(f"{'build':>5} {'game s':>8}  {'level':<10} {'ready':>8} {'end pl.':>8} {'peak':>8} {'low':>8} {'last':>8}"
          f"  (MiB)  outcome")

    def show(level):
        print(f"{level.number:5d} {level.t:8.1f}  {level.name:<10} {fmt(level.ready)} {fmt(level.end_platform)} "
              f"{fmt(level.peak)} {fmt(level.low)} {fmt(level.last)}         {level.outcome}", flush=True)

    trace = None
    while True:
        running = game.poll() is None
        reading = resident_mib(game.pid) if running else None
        rss = reading[0] if reading else None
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
                event = e.get("event")
                if event == "level_build_started":
                    building = True
                elif event == "level_ready":
                    building = False
                    if levels:
                        show(levels[-1])
                    levels.append(Level(len(levels) + 1, last_t, e.get("name", "?"), rss))
                elif event == "end_slide" and levels:
                    levels[-1].end_platform = rss
                elif event == "game_finished":
                    won = bool(e.get("completed"))
                    finished[won] += 1
                    if levels:
                        levels[-1].outcome = "won" if won else "lost"
        if rss is not None:
            while last_t >= 60.0 * (len(minutes) + 1):
                minutes.append((60.0 * (len(minutes) + 1), rss))
            samples.append((last_t, rss))
            if highest is None or rss > highest[0]:
                highest = reading
            if levels:
                levels[-1].sample(rss)
        if not running:
            break
        if args.levels is not None and len(levels) > args.levels and not stopped:
            # The level after the last one asked for is built: what the last one took has been given
            # back or not. The game stops at a signal as at the end of --seconds.
            game.send_signal(signal.SIGTERM)
            stopped = True
        # A build gives the heap's free pages back in one frame of its own before the new level fills
        # it again: a few milliseconds offscreen, which readings 20 ms apart often miss.
        time.sleep(0.002 if building else 0.02)
    rc = game.returncode
    wall = time.monotonic() - started
    if trace is not None:
        trace.close()
    subprocess.run(["rm", "-rf", work])
    if levels:
        show(levels[-1])

    print("resident memory by game time (MiB):")
    for i in range(0, len(minutes), 6):
        print("  " + "  ".join(f"{t:5.0f} s {mb:7.2f}" for t, mb in minutes[i:i + 6]))

    failures = []
    if rc != 0:
        failures.append(f"the game exited with {rc}")
    # The longest stretch of game time without a level build, the end of the run included.
    end_t = last_t if stopped or rc != 0 else max(last_t, args.seconds)
    marks = [0.0] + [lv.t for lv in levels] + [end_t]
    gap, gap_from = max((b - a, a) for a, b in zip(marks, marks[1:]))
    if gap > args.stuck_seconds:
        failures.append(f"no level was built for {gap:.0f} s of game time from {gap_from:.0f} s on (a stuck screen)")
    print(f"soak: {last_t:.0f} s of game time in {wall:.0f} s: {len(levels)} level builds "
          f"({finished[True]} won, {finished[False]} lost), longest stretch without a build {gap:.0f} s")
    if args.levels is not None and len(levels) <= args.levels:
        failures.append(f"only {len(levels)} level builds of the {args.levels + 1} needed to see {args.levels} levels through")

    # The first level warms up what every level shares (the screens, the shaders, the sounds); from
    # the second on, each level played through (from its build to the next) must take no more and
    # hold no more than the others.
    played = [lv for lv in levels[1:] if lv.outcome or lv is not levels[-1]]
    if len(played) < 2:
        failures.append(f"only {len(levels)} level builds: nothing to compare")
    else:
        for what, figures in (("peak", [lv.peak for lv in played]), ("low", [lv.low for lv in played])):
            figures = [mb for mb in figures if mb is not None]
            spread = max(figures) - min(figures)
            judged = what == "peak" or args.offscreen
            print(f"soak: the {what}s of levels 2 to {played[-1].number}: {min(figures):.2f}..{max(figures):.2f} MiB "
                  f"(spread {spread:.2f}, " + (f"limit {args.limit_mb:.1f}" if judged else "not judged headless") +
                  f"; level 1: {fmt(getattr(levels[0], what)).strip()})")
            if judged and spread > args.limit_mb:
                failures.append(f"the {what}s of levels 2 to {played[-1].number} spread {spread:.2f} MiB")
        peak = max(mb for _, mb in samples)
        if highest and None not in highest:
            print(f"soak: at the highest, {highest[1]:.2f} MiB of mapped files (the code of the game, its libraries "
                  f"and the GL driver), {highest[2]:.2f} MiB anonymous (heaps, stacks, the driver's buffers) and "
                  f"{highest[3]:.2f} MiB shared")
        if args.max_mb is not None:
            print(f"soak: highest resident memory {peak:.2f} MiB (ceiling {args.max_mb:.0f})")
            if peak > args.max_mb:
                failures.append(f"resident memory reached {peak:.2f} MiB, over {args.max_mb:.0f}")
    for f in failures:
        print("soak: FAILED: " + f)
    if not failures:
        print("soak: flat, and never stuck")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
