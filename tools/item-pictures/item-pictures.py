#!/usr/bin/env python3
"""Renders one picture of every item kind for the README's table (docs/items/<Kind>.png).

For each row of the item kinds table (content/Items/ItemKinds.json) that places something, the game
itself renders a small catalogue scene offscreen: the kind's template on a patch of road under the
game's own sky, sun and camera settings. The content is the shipped one with the catalogue scene laid
beside it in a scratch folder; nothing under content/ is written.

    tools/item-pictures/item-pictures.py [--bin build/app/clearway] [--out docs/items]
"""
import argparse
import json
import math
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def scene_for(template, main_scene):
    """The catalogue scene: the item at the origin, seen from the front and a little to the side."""
    objects = {o.get("name"): o for o in main_scene.get("objects", [])}
    camera = next(c for c in objects["CameraRig"]["components"] if c["type"] == "Camera")
    eye = (4.5, 5.0, -11.0)
    look = (0.0, 1.2, 0.0)
    dx, dy, dz = (look[i] - eye[i] for i in range(3))
    yaw = math.degrees(math.atan2(dx, dz))
    pitch = math.degrees(math.atan2(-dy, math.hypot(dx, dz)))
    return {
        "kind": "scene",
        "objects": [
            {"name": "Camera", "position": list(eye), "rotation": [pitch, yaw, 0],
             "components": [{"type": "Camera", "fields": dict(camera["fields"], farClip=120)}]},
            objects["Sun"],
            objects["Environment"],
            {"name": "Road", "position": [0, -0.1, 0], "scale": [12, 0.18, 40],
             "components": [{"type": "MeshHolder", "fields": {"sharedMesh": "Meshes/Items/Cube"}},
                            {"type": "MeshRenderer", "fields": {"sharedMaterials": ["Materials/Track/RoadSky"]}}]},
            {"name": "Item", "template": template},
        ],
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", default=os.path.join(ROOT, "build", "app", "clearway"), help="the clearway executable")
    parser.add_argument("--content", default=os.path.join(ROOT, "content"), help="the content folder")
    parser.add_argument("--out", default=os.path.join(ROOT, "docs", "items"), help="where the pictures go")
    parser.add_argument("--size", default="320x240", help="picture size WxH")
    args = parser.parse_args()
    if not os.access(args.bin, os.X_OK):
        sys.exit(f"item-pictures: no clearway executable at {args.bin} (run `make build`, or give --bin)")
    with open(os.path.join(args.content, "Items", "ItemKinds.json")) as f:
        kinds = json.load(f)["kinds"]
    with open(os.path.join(args.content, "Scenes", "Main.json")) as f:
        main_scene = json.load(f)
    os.makedirs(args.out, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="clearway-items-") as scratch:
        content = os.path.join(scratch, "content")
        os.makedirs(os.path.join(content, "Scenes"))
        for entry in os.listdir(args.content):
            if entry != "Scenes":
                os.symlink(os.path.join(os.path.abspath(args.content), entry), os.path.join(content, entry))
        made = 0
        for kind in kinds:
            if not kind.get("template"):
                continue
            with open(os.path.join(content, "Scenes", "Catalogue.json"), "w") as f:
                json.dump(scene_for(kind["template"], main_scene), f)
            picture = os.path.join(args.out, kind["name"] + ".png")
            run = subprocess.run([args.bin, "--offscreen", "--content", content, "--scene", "Scenes/Catalogue",
                                  "--window", args.size, "--seed", "1", "--fixed-dt", "0.016666667",
                                  "--data-dir", os.path.join(scratch, "data"), "--screenshot", picture + "@0.3"],
                                 capture_output=True, text=True, env=dict(os.environ, SDL_VIDEODRIVER="offscreen"))
            if run.returncode != 0 or not os.path.exists(picture):
                sys.exit(f"item-pictures: {kind['name']}: clearway failed ({run.returncode}):\n{run.stderr}")
            made += 1
        print(f"item-pictures: {made} pictures in {os.path.relpath(args.out, ROOT)}")


if __name__ == "__main__":
    main()
