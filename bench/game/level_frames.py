#!/usr/bin/env python3
"""Frame cost of every shipped level as it is played: p50 / p99 / max of the main thread's CPU time
per frame (from --frame-stats), per level and per moment of the level: the build (level_build_started
to level_ready), play (each start tap to the finish line or a fall), the end platform (the finish line to the
slide) and the end slide (to the complete screen, or the runner's death).

  bench/game/level_frames.py [--bin build/app/clearway] [--levels Level01,12] [--rounds 3] [--offscreen]
                             [--frame-min] [--in-a-row N] [--skill full|casual]

The player is the game's own full-skill `--autoplay` (each run: `clearway --headless --level L
--autoplay --seed S --fixed-dt 0.0166667 --frame-stats F --trace T`). Rounds run the whole list of levels one after another and each figure is the
median over rounds, so a machine shared with other work disturbs single frames less. --offscreen
renders at 540x960 on the GL driver and also prints the share of frames within 16.7 ms of wall time.

--in-a-row N: each run lasts N times --seconds and plays its level over and over in one process, as a
player going on does (N times at least; a short level more): after the complete screen its next button
builds the level again (a level played with --level follows itself), after a fall the retry button
does. A build the end of the run cuts short is left out. Every build
after the first begins with the old level's teardown (the frame the old level leaves the scene), and
the table gains two columns: "next builds", every frame of those builds, and "teardown", their first
frames. --skill casual (the autoplay's slower, noisier finger) falls more often, so more of them are
retries after a failed run; the last column says how many builds came after a win and after a fall.

--progression: one run a round without --level, from a fresh save, so the player goes from Level01 on
through the list (the next level after a win, the same again after a fall) for --in-a-row times
--seconds; prints one line per build: the level, what came before it, the build's frames and its
teardown frame.

--frame-min: a headless --fixed-dt run plays the same frames every time, so each frame's cost is taken
as its least over the rounds before the percentiles are read. On a machine busy with other work this
keeps what the frame itself costs and drops most of what other processes added to it. A moment whose
rounds did not play the same frames falls back to the median of the rounds' figures.
"""
import argparse
import atexit
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools", "playtest"))
import playtest  # noqa: E402

MOMENTS = ["build", "play", "end platform", "end slide"]
# With --in-a-row: the builds after the first (each starting with the old level's teardown), and those
# first frames alone.
AGAIN = ["next builds", "teardown"]


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(round(p / 100.0 * (len(values) - 1))))]


def moment_frames(frames_file, trace_file):
    """{moment: [frame rows]} from a run's frame stats and trace; "after" counts the builds that came
    after a win and after a fall."""
    first = {}
    dones = []  # every fall and every end: a run that fell and was won on the retry has several
    starts, stops = [], []  # every start tap, and every finish line or fall that ends a play
    builds = []  # [start frame, ready frame or None, whether the level before was won]
    won = None
    with open(trace_file) as f:
        for line in f:
            e = json.loads(line)
            ev, frame = e.get("event"), e.get("frame")
            if ev == "level_build_started":
                builds.append([frame, None, won, e.get("name", "?")])
            elif ev == "level_ready" and builds and builds[-1][1] is None:
                builds[-1][1] = frame
            elif ev == "game_finished":
                won = bool(e.get("completed"))
            key = {"level_build_started": "build", "level_ready": "ready", "game_started": "play",
                   "hit_checkers": "end", "end_slide": "slide", "runner_died": "done", "game_finished": "done"}.get(ev)
            if ev == "screen" and e.get("name") == "LevelCompleteCanvas":
                key = "done"
            if key == "done":
                dones.append(frame)
            if key == "play":
                starts.append(frame)
            if key in ("end", "done"):
                stops.append(frame)
            if key and key not in first:
                first[key] = frame
    with open(frames_file) as f:
        rows = [json.loads(line) for line in f]
    last = rows[-1]["frame"] + 1 if rows else 0
    spans = {"build": (first.get("build"), first.get("ready")),
             "end platform": (first.get("end"), first.get("slide")),
             "end slide": (first.get("slide"), next((d for d in dones if d >= first.get("slide", 0)), last))}
    out = {}
    # Play is every stretch from a start tap to the finish line or a fall: after a fall, the fail
    # screen, the teardown and the retry's build are not play, and the retry's play is.
    plays = [(a, next((b for b in stops if b > a), last)) for a in starts]
    picked = [r for r in rows if any(a <= r["frame"] < b for a, b in plays)]
    if picked:
        out["play"] = picked
    for name, (a, b) in spans.items():
        if a is not None and b is not None:
            picked = [r for r in rows if a <= r["frame"] < b]
            if picked:
                out[name] = picked
    # A build the run's end cut short is left out.
    by_frame = {r["frame"]: r for r in rows}
    out["builds"] = [(name, w, [r for r in rows if a <= r["frame"] < b]) for a, b, w, name in builds if b is not None]
    again = [(a, b, w) for a, b, w, _ in builds[1:] if b is not None]
    out["next builds"] = [r for a, b, _ in again for r in rows if a <= r["frame"] < b]
    out["teardown"] = [by_frame[a] for a, _, _ in again if a in by_frame]
    out["after"] = (sum(1 for *_, w in again if w), sum(1 for *_, w in again if w is False))
    for name in AGAIN:
        if not out[name]:
            del out[name]
    return out


def least_per_frame(rounds):
    """Each frame's least CPU time over rounds that played the same frames; None when they did not."""
    if len(rounds) < 2 or len({(r[0]["frame"], r[-1]["frame"], len(r)) for r in rounds}) != 1:
        return None
    return [min(r[i]["cpu_ms"] for r in rounds) for i in range(len(rounds[0]))]


def run_level(args, level, round_no):
    """One run of `level` (None: from a fresh save's first level on); its moments, or None."""
    tag = f"{level or 'progression'}_r{round_no}"
    frames = os.path.join(args.out, tag + "_frames.jsonl")
    trace = os.path.join(args.out, tag + ".jsonl")
    data = tempfile.mkdtemp(prefix="level-frames-")
    cmd = [args.bin, "--offscreen" if args.offscreen else "--headless"] + (["--level", level] if level else []) + [
           f"--autoplay={args.skill}", "--seed", str(args.seed), "--fixed-dt", "0.0166667", "--seconds", str(args.seconds * args.in_a_row),
           "--data-dir", data,
           "--trace", trace, "--frame-stats", frames]
    if args.content:
        cmd += ["--content", args.content]
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen") if args.offscreen else None
    subprocess.run(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    shutil.rmtree(data, ignore_errors=True)
    if not (os.path.exists(frames) and os.path.exists(trace)):
        return None
    try:
        return moment_frames(frames, trace)
    except ValueError as e:  # a file cut short (a full disk, a killed run)
        print(f"level_frames: {level} round {round_no}: {frames} or {trace} is not whole ({e}); run left out",
              file=sys.stderr)
        return None


def figures(rows_by_round, frame_min):
    """p50 / p99 / max of one span's CPU times over rounds, as the table prints them."""
    least = least_per_frame(rows_by_round) if frame_min else None
    if least:
        return " / ".join(f"{v:.2f}" for v in (percentile(least, 50), percentile(least, 99), max(least)))
    per_round = [[percentile([x["cpu_ms"] for x in rows], p) for p in (50, 99)] + [max(x["cpu_ms"] for x in rows)]
                 for rows in rows_by_round if rows]
    if not per_round:
        return "-"
    return " / ".join(f"{statistics.median(f[i] for f in per_round):.2f}" for i in range(3))


def print_progression(args):
    runs = [m for m in (run_level(args, None, r) for r in range(1, args.rounds + 1)) if m is not None]
    print(f"{args.skill}-skill --autoplay, seed {args.seed}, from a fresh save for {args.seconds * args.in_a_row:.0f} s; "
          f"{args.rounds} rounds, {'least per frame' if args.frame_min else 'medians'}; headless")
    print("| build | level | after | build p50 / p99 / max | teardown |")
    print("|---|---|---|---|---|")
    if not runs:
        print("| - | no run | | | |")
        return
    # Rounds play the same builds; a round that differs from the first is left out of a build's line.
    for i, (name, won, _) in enumerate(runs[0]["builds"]):
        same = [run["builds"][i][2] for run in runs if i < len(run["builds"]) and run["builds"][i][:2] == (name, won)]
        after = "start" if i == 0 else ("a win" if won else "a fall")
        teardown = figures([rows[:1] for rows in same], args.frame_min).split(" / ")[-1] if i > 0 else "-"
        print(f"| {i + 1} | {name} | {after} | {figures(same, args.frame_min)} | {teardown} |")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bin", default=os.path.join(ROOT, "build", "app", "clearway"))
    ap.add_argument("--levels", default="", help="names or numbers, comma separated (default: every shipped level)")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--seconds", type=float, default=90)
    ap.add_argument("--offscreen", action="store_true")
    ap.add_argument("--frame-min", action="store_true", help="each frame's least CPU time over the rounds (headless)")
    ap.add_argument("--in-a-row", type=int, default=1, help="plays per run: each build after the first tears the old level down")
    ap.add_argument("--skill", choices=["full", "casual"], default="full", help="the autoplay's skill")
    ap.add_argument("--progression", action="store_true", help="one run from a fresh save through the level list")
    ap.add_argument("--content", default="", help="another content folder")
    ap.add_argument("--out", default="", help="folder for the runs' files (default: a fresh temporary one)")
    args = ap.parse_args()
    if args.in_a_row < 1:
        sys.exit(f"level_frames: --in-a-row needs 1 or more plays, not {args.in_a_row}")
    # Two runs at once on one machine must not write each other's files.
    if args.out:
        os.makedirs(args.out, exist_ok=True)
    else:
        args.out = tempfile.mkdtemp(prefix="clearway_level_frames_")
        atexit.register(shutil.rmtree, args.out, True)
    if not os.access(args.bin, os.X_OK):
        sys.exit(f"level_frames: {args.bin} is not built (run `make build`, or pass --bin)")
    if args.progression:
        if args.levels or args.offscreen:
            sys.exit("level_frames: --progression plays the level list from its start headless; "
                     "it takes neither --levels nor --offscreen")
        print_progression(args)
        return 0
    names = playtest.shipped_levels(args.content or os.path.join(ROOT, "content"))
    levels = playtest.parse_list(args.levels, names) if args.levels else names
    results = {level: [] for level in levels}
    for r in range(1, args.rounds + 1):
        for level in levels:
            m = run_level(args, level, r)
            if m is not None:
                results[level].append(m)
    moments = MOMENTS + (AGAIN if args.in_a_row > 1 else [])
    print(f"{args.skill}-skill --autoplay, seed {args.seed}; "
          f"{f'{args.in_a_row} plays in a row, ' if args.in_a_row > 1 else ''}{args.rounds} rounds, "
          f"{'least per frame' if args.frame_min else 'medians'}; "
          f"{'offscreen 540x960' if args.offscreen else 'headless'}")
    header = "| level | " + " | ".join(f"{m} p50 / p99 / max" for m in moments) + " | awake max | draws max |"
    if args.offscreen:
        header += " within 16.7 ms (play + end) |"
    if args.in_a_row > 1:
        header += " next builds after a win / a fall |"
    print(header)
    print("|" + "---|" * (header.count("|") - 1))
    for level in levels:
        runs = results[level]
        if not runs:
            print(f"| {level} | no run |")
            continue
        cells = []
        for m in moments:
            cells.append(figures([run[m] for run in runs if m in run], args.frame_min))
        played = [[x for m in ("play", "end platform") for x in run.get(m, [])] for run in runs]
        awake = statistics.median(max((x["awake"] for x in rows), default=0) for rows in played)
        draws = statistics.median(max((x["draws"] for x in rows), default=0) for rows in played)
        line = f"| {level} | " + " | ".join(cells) + f" | {awake:.0f} | {draws:.0f} |"
        if args.offscreen:
            shares = [sum(1 for x in rows if x["wall_ms"] <= 16.7) / len(rows) for rows in played if rows]
            line += f" {100 * statistics.median(shares):.1f} % |" if shares else " - |"
        if args.in_a_row > 1:
            line += f" {runs[0]['after'][0]} / {runs[0]['after'][1]} |"
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
