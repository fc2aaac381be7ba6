#!/usr/bin/env python3
"""Scripted play of Clearway levels, for checking that every level can be finished.

Each run builds one level (the saved "Level" number is written into a fresh data directory), taps the
start area, then plays a "sweeper": the finger pushes the hand forward and swings it from side to side
across the track. The trace tells the outcome: completed, died (and why, and where), or still going.

  tools/playtest/playtest.py --levels 0-12 [--seeds 1,2,3] [--window 540x960] [--bin build-playtest/app/clearway]
  tools/playtest/playtest.py --levels 3 --screenshots 10,20   # offscreen, keeps PNGs under --out

The hand moves by the finger's movement scaled by 60 / screen width, so a share of the screen width of
units / 60 moves it `units` sideways whatever the screen size.
"""
import argparse
import json
import math
import os
import shutil
import sqlite3
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import planner  # noqa: E402

START_AT = 3.0   # the start tap, after the slowest level has been built
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FPS = 60.0


def parse_range(text):
    out = []
    for part in text.split(','):
        if '-' in part:
            a, b = part.split('-')
            out.extend(range(int(a), int(b) + 1))
        elif part:
            out.append(int(part))
    return out


def sweeper(width, height, start_at, seconds, amplitude, period, forward):
    """Touch events: tap to start, then one finger held down that swings the hand side to side."""
    du_per_unit = 1.0 / 60.0
    dv_per_unit = width / (60.0 * 1.2 * height)
    events = [{"at": start_at, "finger": 0, "phase": "down", "u": 0.5, "v": 0.3},
              {"at": start_at + 0.1, "finger": 0, "phase": "up", "u": 0.5, "v": 0.3}]
    t0 = start_at + 0.5
    u0, v0 = 0.5, 0.3
    events.append({"at": t0, "finger": 0, "phase": "down", "u": u0, "v": v0})
    frames = int((seconds - t0) * FPS)
    for i in range(1, frames):
        t = t0 + i / FPS
        # Ease forward over the first second, then hold; x follows a sine of the given period.
        z = forward * min(1.0, i / FPS)
        x = amplitude * math.sin(2 * math.pi * (i / FPS) / period)
        u = u0 + x * du_per_unit
        v = v0 + z * dv_per_unit
        events.append({"at": round(t, 4), "finger": 0, "phase": "move", "u": round(u, 5), "v": round(v, 5)})
    return {"touches": events}


EXTRA = []


def write_level(data_dir, binary, level):
    if os.path.exists(data_dir):
        shutil.rmtree(data_dir)
    os.makedirs(data_dir)
    subprocess.run([binary, "--headless", "--frames", "2", "--data-dir", data_dir] + EXTRA,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    db = sqlite3.connect(os.path.join(data_dir, "save.db"))
    db.execute("INSERT OR REPLACE INTO entries (key, type, value) VALUES ('Level', 0, ?)", (level,))
    db.commit()
    db.close()


def summarise(trace_file):
    result = {"outcome": "running", "score": None, "items": None, "name": None, "t": None, "errors": []}
    start_t = None
    with open(trace_file) as f:
        for line in f:
            e = json.loads(line)
            ev = e.get("event")
            if ev == "level_ready":
                result["items"] = e.get("items")
                result["name"] = e.get("name")
            elif ev == "game_started":
                start_t = e["t"]
            elif ev == "runner_died" and result["outcome"] == "running":
                result["outcome"] = "died:" + str(e.get("cause"))
                result["t"] = round(e["t"] - (start_t or 0), 2)
            elif ev == "screen" and e.get("name") == "LevelCompleteCanvas" and result["outcome"] == "running":
                result["outcome"] = "completed"
                result["t"] = round(e["t"] - (start_t or 0), 2)
            elif ev in ("level_missing", "content_error"):
                result["errors"].append(e)
            if "score" in e and isinstance(e["score"], (int, float)):
                result["score"] = e["score"]
    return result


def write_demo(path, touches, width, height):
    """The touches in the JSON lines form `make play` reads (touch events only, every 3rd move kept)."""
    with open(path, "w") as f:
        f.write("# make play without a display: tap the start area, then the playtest planner's finger "
                "for the Tutorial (tools/playtest/playtest.py --levels 0 --demo).\n")
        moves = 0
        for e in touches:
            if e["phase"] == "move":
                moves += 1
                if moves % 3:
                    continue
            f.write(json.dumps({"t": round(e["at"], 3), "touch": e["phase"], "u": round(e["u"], 5),
                                "v": round(e["v"], 5)}) + "\n")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--levels", default="0-12")
    ap.add_argument("--seeds", default="1")
    ap.add_argument("--window", default="540x960")
    ap.add_argument("--seconds", type=float, default=90)
    ap.add_argument("--amplitude", type=float, default=6.0)
    ap.add_argument("--period", type=float, default=0.9)
    ap.add_argument("--forward", type=float, default=6.0)
    ap.add_argument("--idle", action="store_true", help="tap to start and never touch again")
    ap.add_argument("--bot", default="plan", choices=["plan", "sweep"], help="plan: read the level and play it; sweep: swing blindly")
    ap.add_argument("--verbose", action="store_true")
    ap.add_argument("--screenshots", default="", help="seconds, comma separated (renders offscreen)")
    ap.add_argument("--bin", default=os.path.join(ROOT, "build-playtest", "app", "clearway"))
    ap.add_argument("--out", default="/tmp/playtest")
    ap.add_argument("--content", default="", help="another content folder (for trial levels)")
    ap.add_argument("--demo", default="", help="also write the planned touches as JSON lines to this file")
    ap.add_argument("--frame-stats", action="store_true", help="also write each frame's cost to <out>/<tag>_frames.jsonl")
    ap.add_argument("--start-at", type=float, default=0.0, help="start tap at this time instead of when the level is ready")
    args = ap.parse_args()

    w, h = (int(x) for x in args.window.split("x"))
    if args.content:
        EXTRA.extend(["--content", args.content])
    os.makedirs(args.out, exist_ok=True)
    failures = 0
    for level in parse_range(args.levels):
        for seed in parse_range(args.seeds):
            tag = f"L{level:02d}_s{seed}"
            data_dir = os.path.join(args.out, tag + "_data")
            write_level(data_dir, args.bin, level)
            # When the level is ready decides when the start tap can land.
            probe = os.path.join(args.out, tag + "_probe.jsonl")
            subprocess.run([args.bin, "--headless", "--seed", str(seed), "--fixed-dt", str(1 / FPS), "--window",
                            args.window, "--data-dir", data_dir, "--seconds", "10", "--trace", probe] + EXTRA,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
            write_level(data_dir, args.bin, level)
            ready = [json.loads(x)["t"] for x in open(probe) if '"level_ready"' in x]
            start_at = args.start_at or round((ready[0] if ready else START_AT) + 0.5, 2)
            touches = sweeper(w, h, start_at, args.seconds, args.amplitude, args.period, args.forward)
            if args.bot == "plan" and not args.idle:
                dump = os.path.join(args.out, tag + "_dump.json")
                subprocess.run([args.bin, "--headless", "--seed", str(seed), "--fixed-dt", str(1 / FPS),
                                "--window", args.window, "--data-dir", data_dir, "--seconds", str(start_at - 0.05),
                                "--dump-scene", f"{dump}@{start_at - 0.1}"] + EXTRA,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
                write_level(data_dir, args.bin, level)
                path, items = planner.read_level(dump)
                tasks = planner.plan_tasks(path, items)
                events, log, predicted = planner.plan(path, tasks, start_at, args.seconds, w, h)
                touches["touches"] = touches["touches"][:2] + events
                if args.verbose:
                    for tk in tasks:
                        print("   task", {k: (round(v, 1) if isinstance(v, float) else v) for k, v in tk.items()})
                    for entry in log:
                        print("   plan", entry)
            if args.idle:
                touches["touches"] = touches["touches"][:2]
            if args.demo:
                write_demo(args.demo, touches["touches"], w, h)
            touch_file = os.path.join(args.out, tag + "_touches.json")
            with open(touch_file, "w") as f:
                json.dump(touches, f)
            trace = os.path.join(args.out, tag + ".jsonl")
            cmd = [args.bin, "--seed", str(seed), "--fixed-dt", str(1 / FPS), "--window", args.window,
                   "--input", touch_file, "--trace", trace, "--data-dir", data_dir, "--seconds", str(args.seconds)] + EXTRA
            if args.frame_stats:
                cmd += ["--frame-stats", os.path.join(args.out, tag + "_frames.jsonl")]
            env = dict(os.environ)
            if args.screenshots:
                env["SDL_VIDEODRIVER"] = "offscreen"
                cmd.append("--offscreen")
                for s in args.screenshots.split(","):
                    cmd += ["--screenshot", os.path.join(args.out, f"{tag}_{s}.png@{s}")]
            else:
                cmd.append("--headless")
            proc = subprocess.run(cmd, env=env, capture_output=True, text=True, timeout=args.seconds * 20 + 60)
            r = summarise(trace)
            if args.bot == "plan" and not args.idle and r["outcome"].startswith("died"):
                r["outcome"] += " at " + planner.blame(tasks, predicted, start_at + r["t"])
            bad = proc.returncode != 0 or r["outcome"] != "completed" or r["errors"]
            failures += bool(bad)
            print(f"{tag} {r['name']} items={r['items']} {r['outcome']} t={r['t']} score={r['score']} rc={proc.returncode}"
                  + (f" stderr={proc.stderr.strip()[:300]}" if proc.stderr.strip() and args.verbose else ""), flush=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
