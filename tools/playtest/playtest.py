#!/usr/bin/env python3
"""Plays Clearway levels with the game's own player (`clearway --autoplay`) and prints one line a run.

  tools/playtest/playtest.py                          # every shipped level, seeds 1-5, full skill
  tools/playtest/playtest.py --levels Level02,3 --seeds 1-3 --skill casual
  tools/playtest/playtest.py --levels 1 --realtime --offscreen   # real time, rendered offscreen

Each run is `clearway --headless --level L --autoplay=SKILL --seed S --fixed-dt 1/60 --seconds 90` in a
fresh data folder; the trace says how it went: completed, or died (cause) at which item, the score and
the end multiplier. The exit status is 1 when any run was not completed.
"""
import argparse
import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def shipped_levels(content):
    """The tutorial, then the level list, from the start-up scene's game controller."""
    with open(os.path.join(content, "Scenes", "Main.json")) as f:
        scene = json.load(f)
    found = []

    def walk(node):
        for c in node.get("components", []):
            if c.get("type") == "GameManager":
                fields = c.get("fields", {})
                found.append([fields.get("tutorialLevelName")] + list(fields.get("levelNames", [])))
        for child in node.get("children", []):
            walk(child)
    for root in scene.get("objects", []):
        walk(root)
    if not found:
        sys.exit(f"playtest: no game controller with levelNames in {content}/Scenes/Main.json")
    return [n for n in found[0] if n]


def parse_list(text, names=None):
    out = []
    for part in text.split(","):
        part = part.strip()
        m = re.fullmatch(r"(\d+)-(\d+)", part)
        if m:
            out.extend(str(i) for i in range(int(m.group(1)), int(m.group(2)) + 1))
        elif part:
            out.append(part)
    if names is not None:
        # Level numbers name places in the list (0 is the tutorial), as --level reads them.
        out = [names[int(p)] if p.isdigit() and int(p) < len(names) else p for p in out]
    return out


def summarise(trace):
    r = {"outcome": "running", "cause": None, "item": None, "score": None, "multiplier": None, "t": None}
    start = None
    task = None
    with open(trace) as f:
        for line in f:
            e = json.loads(line)
            ev = e.get("event")
            if ev == "game_started" and start is None:
                start = e["t"]
            elif ev == "autoplay_task":
                task = f'{e.get("role")}:{e.get("item")}'
            elif ev == "wall_broken":
                r["multiplier"] = e.get("multiplier")
            elif r["outcome"] != "running":
                break  # the first attempt is the one that counts
            elif ev == "game_finished":
                r["score"] = e.get("score")
                r["t"] = round(e["t"] - (start or 0.0), 1)
                r["outcome"] = "completed" if e.get("completed") else "died"
            elif ev == "runner_died" and r["cause"] is None:
                r["cause"] = e.get("cause")
                r["item"] = task
            elif ev == "level_missing":
                r["outcome"] = "missing"
    return r


def run(binary, content, level, seed, skill, seconds, realtime, offscreen, keep, frame_stats):
    data = tempfile.mkdtemp(prefix="playtest-")
    trace = os.path.join(data, "trace.jsonl")
    cmd = [binary, "--offscreen" if offscreen else "--headless", "--level", level, f"--autoplay={skill}",
           "--seed", str(seed), "--seconds", str(seconds), "--data-dir", data, "--trace", trace]
    if not realtime:
        cmd += ["--fixed-dt", "0.0166667"]
    if content:
        cmd += ["--content", content]
    if frame_stats and keep:
        cmd += ["--frame-stats", os.path.join(keep, f"{level}_s{seed}_{skill}_frames.jsonl")]
    env = dict(os.environ)
    if offscreen:
        env.setdefault("SDL_VIDEODRIVER", "offscreen")
    proc = subprocess.run(cmd, capture_output=True, text=True, env=env)
    r = summarise(trace) if os.path.exists(trace) else {"outcome": "no trace"}
    r["rc"] = proc.returncode
    r["stderr"] = proc.stderr.strip()
    if keep:
        shutil.copy(trace, os.path.join(keep, f"{level}_s{seed}_{skill}.jsonl"))
    shutil.rmtree(data, ignore_errors=True)
    return r


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--levels", default="", help="names or numbers (0 is the tutorial), comma separated; "
                    "ranges such as 1-3; default: every shipped level")
    ap.add_argument("--seeds", default="1-5")
    ap.add_argument("--skill", default="full", help="full, casual, or both")
    ap.add_argument("--seconds", type=float, default=90)
    ap.add_argument("--realtime", action="store_true", help="real frame times instead of --fixed-dt")
    ap.add_argument("--offscreen", action="store_true", help="render offscreen instead of headless")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--bin", default=os.path.join(ROOT, "build", "app", "clearway"))
    ap.add_argument("--content", default="", help="another content folder (default: the source tree's)")
    ap.add_argument("--keep", default="", help="copy each run's trace into this folder")
    ap.add_argument("--frame-stats", action="store_true", help="with --keep, also write each run's frame costs there")
    args = ap.parse_args()

    if not os.access(args.bin, os.X_OK):
        sys.exit(f"playtest: {args.bin} is not built (run `make build`, or pass --bin)")
    content = args.content or os.path.join(ROOT, "content")
    names = shipped_levels(content)
    levels = parse_list(args.levels, names) if args.levels else names
    seeds = [int(s) for s in parse_list(args.seeds)]
    skills = ["full", "casual"] if args.skill == "both" else [args.skill]
    if args.keep:
        os.makedirs(args.keep, exist_ok=True)
    runs = [(lv, s, k) for k in skills for lv in levels for s in seeds]
    failures = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        futures = [pool.submit(run, args.bin, args.content, lv, s, k, args.seconds, args.realtime, args.offscreen,
                               args.keep, args.frame_stats) for lv, s, k in runs]
        for (lv, s, k), fut in zip(runs, futures):
            r = fut.result()
            how = r["outcome"]
            if how == "died":
                how = f'died {r.get("cause")} at {r.get("item") or "-"}'
            failures += r["outcome"] != "completed"
            line = f'{lv:<10} seed={s} {k:<6} {how:<40} t={r.get("t")} score={r.get("score")} x{r.get("multiplier")}'
            if r["rc"] not in (0, None):
                line += f' rc={r["rc"]} {r["stderr"][:200]}'
            print(line, flush=True)
    print(f"{len(runs) - failures} of {len(runs)} completed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
