#!/usr/bin/env python3
"""Frame cost of every shipped level as it is played: p50 / p99 / max of the main thread's CPU time
per frame (from --frame-stats), per level and per moment of the level: the build (level_build_started
to level_ready), play (the start tap to the finish line), the end platform (the finish line to the
slide) and the end slide (to the complete screen, or the runner's death).

  bench/game/level_frames.py [--bin build/app/clearway] [--levels 0-12] [--rounds 3] [--offscreen]

The player is the game's own `--autoplay` when the binary has it, else the playtest planner's scripted
touches (tools/playtest). Rounds run the whole list of levels one after another and each figure is the
median over rounds, so a machine shared with other work disturbs single frames less. --offscreen
renders at 540x960 on the GL driver and also prints the share of frames within 16.7 ms of wall time.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools", "playtest"))
import playtest  # noqa: E402

MOMENTS = ["build", "play", "end platform", "end slide"]


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(round(p / 100.0 * (len(values) - 1))))]


def moment_frames(frames_file, trace_file):
    """{moment: [frame rows]} from a run's frame stats and trace."""
    first = {}
    with open(trace_file) as f:
        for line in f:
            e = json.loads(line)
            ev, frame = e.get("event"), e.get("frame")
            key = {"level_build_started": "build", "level_ready": "ready", "game_started": "play",
                   "hit_checkers": "end", "end_slide": "slide", "runner_died": "done"}.get(ev)
            if ev == "screen" and e.get("name") == "LevelCompleteCanvas":
                key = "done"
            if key and key not in first:
                first[key] = frame
    with open(frames_file) as f:
        rows = [json.loads(line) for line in f]
    last = rows[-1]["frame"] + 1 if rows else 0
    spans = {"build": (first.get("build"), first.get("ready")),
             "play": (first.get("play"), first.get("end", first.get("done"))),
             "end platform": (first.get("end"), first.get("slide")),
             "end slide": (first.get("slide"), first.get("done", last))}
    out = {}
    for name, (a, b) in spans.items():
        if a is not None and b is not None:
            picked = [r for r in rows if a <= r["frame"] < b]
            if picked:
                out[name] = picked
    return out


def has_autoplay(binary):
    try:
        text = subprocess.run([binary, "--help"], capture_output=True, text=True, timeout=30).stdout
    except OSError:
        return False
    return "--autoplay" in text


def run_level(args, level, round_no, autoplay):
    tag = f"L{level:02d}_r{round_no}"
    frames = os.path.join(args.out, tag + "_frames.jsonl")
    trace = os.path.join(args.out, tag + ".jsonl")
    if autoplay:
        data_dir = os.path.join(args.out, tag + "_data")
        playtest.write_level(data_dir, args.bin, level)
        cmd = [args.bin, "--autoplay", "--seed", "1", "--fixed-dt", str(1 / 60), "--data-dir", data_dir,
               "--seconds", str(args.seconds), "--trace", trace, "--frame-stats", frames]
        cmd.append("--offscreen" if args.offscreen else "--headless")
        if args.content:
            cmd += ["--content", args.content]
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen") if args.offscreen else None
        subprocess.run(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    else:
        out = os.path.join(args.out, tag)
        cmd = [sys.executable, os.path.join(ROOT, "tools", "playtest", "playtest.py"), "--bin", args.bin,
               "--levels", str(level), "--out", out, "--frame-stats", "--seconds", str(args.seconds)]
        if args.content:
            cmd += ["--content", args.content]
        if args.offscreen:
            cmd += ["--screenshots", str(args.seconds + 1)]  # renders offscreen; no shot is reached
        subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        frames = os.path.join(out, f"L{level:02d}_s1_frames.jsonl")
        trace = os.path.join(out, f"L{level:02d}_s1.jsonl")
    if not (os.path.exists(frames) and os.path.exists(trace)):
        return None
    return moment_frames(frames, trace)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bin", default=os.path.join(ROOT, "build", "app", "clearway"))
    ap.add_argument("--levels", default="0-12")
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--seconds", type=float, default=90)
    ap.add_argument("--offscreen", action="store_true")
    ap.add_argument("--player", choices=["auto", "autoplay", "planner"], default="auto")
    ap.add_argument("--content", default="", help="another content folder")
    ap.add_argument("--out", default="/tmp/clearway_level_frames")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    autoplay = args.player == "autoplay" or (args.player == "auto" and has_autoplay(args.bin))
    levels = playtest.parse_range(args.levels)
    results = {level: [] for level in levels}
    for r in range(1, args.rounds + 1):
        for level in levels:
            m = run_level(args, level, r, autoplay)
            if m is not None:
                results[level].append(m)
    print(f"player: {'--autoplay' if autoplay else 'playtest planner'}; {args.rounds} rounds, medians; "
          f"{'offscreen 540x960' if args.offscreen else 'headless'}")
    header = "| level | " + " | ".join(f"{m} p50 / p99 / max" for m in MOMENTS) + " | awake max | draws max |"
    if args.offscreen:
        header += " within 16.7 ms (play + end) |"
    print(header)
    print("|" + "---|" * (header.count("|") - 1))
    for level in levels:
        runs = results[level]
        if not runs:
            print(f"| L{level:02d} | no run |")
            continue
        cells = []
        for m in MOMENTS:
            figures = [[percentile([x["cpu_ms"] for x in run[m]], p) for p in (50, 99)] + [max(x["cpu_ms"] for x in run[m])]
                       for run in runs if m in run]
            if figures:
                cells.append(" / ".join(f"{statistics.median(f[i] for f in figures):.2f}" for i in range(3)))
            else:
                cells.append("-")
        played = [[x for m in ("play", "end platform") for x in run.get(m, [])] for run in runs]
        awake = statistics.median(max((x["awake"] for x in rows), default=0) for rows in played)
        draws = statistics.median(max((x["draws"] for x in rows), default=0) for rows in played)
        line = f"| L{level:02d} | " + " | ".join(cells) + f" | {awake:.0f} | {draws:.0f} |"
        if args.offscreen:
            shares = [sum(1 for x in rows if x["wall_ms"] <= 16.7) / len(rows) for rows in played if rows]
            line += f" {100 * statistics.median(shares):.1f} % |" if shares else " - |"
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
