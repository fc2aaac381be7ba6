#!/usr/bin/env python3
"""For each gap item of each level: over the range of distances its group can fall at, the share where
the track runs diagonally to the world axes (30..60 degrees off), where sliding planks and levers get no
axis lock and drift, and the share where the drift along the track is large (over 20 degrees off)."""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import planner  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def path_of(track):
    d = json.load(open(os.path.join(ROOT, "content", track + ".json")))
    ph = [c for c in d["root"]["components"] if c["type"] == "PathHolder"][0]["fields"]
    return planner.Path(ph["points"], ph.get("smoothness", 0.3), ph.get("space", "Planar") == "Planar")


def off_axis(path, s):
    _, f = path.frame_at(s)
    yaw = math.degrees(math.atan2(f[0], f[2])) % 90.0
    return min(yaw, 90.0 - yaw)


def gap_kinds():
    table = json.load(open(os.path.join(ROOT, "content", "Items", "ItemKinds.json")))
    return {row["name"] for row in table["kinds"] if row.get("gap")}


def main():
    names = sys.argv[1:] or ["Tutorial"] + [f"Level{i:02d}" for i in range(1, 13)]
    for name in names:
        d = json.load(open(os.path.join(ROOT, "content", "Levels", name + ".json")))
        path = path_of(d["trackPrefab"])
        gaps = gap_kinds()
        for it in d["trackItems"]:
            if it["prefabType"] not in gaps:
                continue
            k = it["order"] + 1
            lo = d["startSpacingBuffer"] + k * d["spacingMin"] + it["distanceOffset"]
            hi = d["startSpacingBuffer"] + k * d["spacingMax"] + it["distanceOffset"]
            samples = [lo + (hi - lo) * i / 40 for i in range(41)]
            angles = [off_axis(path, s) for s in samples]
            free = sum(a > 30 for a in angles) / len(angles)
            drift = sum(a > 20 for a in angles) / len(angles)
            print(f"{name} {it['order']:2d} {it['prefabType']:14s} s={lo:.0f}..{hi:.0f} "
                  f"off-axis {min(angles):.0f}..{max(angles):.0f} deg  unlocked {free:.0%}  drifting {drift:.0%}")


if __name__ == "__main__":
    main()
