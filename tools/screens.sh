#!/usr/bin/env bash
# Writes docs/screens/: the game in five window shapes (two phones, a tall phone, two landscape
# windows), each on the main menu, in play and paused, from the same scripted touches and seed.
# Usage: tools/screens.sh [BUILD_DIR]   (`make screens` runs it after building)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${1:-build}"
OUT=docs/screens
mkdir -p "$OUT"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
# The demo's first seven seconds, then the window loses the player.
awk '/^#/ {next} {print} /"t": 7\./ {exit}' tools/demo-touches.jsonl > "$scratch/touches.jsonl"
echo '{"t": 7.0, "focus": "lost"}' >> "$scratch/touches.jsonl"
pids=()
for size in 540x960 720x1600 1080x1920 1280x720 1920x1080; do
  "./$BUILD/app/clearway" --offscreen --window "$size" --seed 7 --fixed-dt 0.0166667 \
    --data-dir "$scratch/data-$size" --input "$scratch/touches.jsonl" \
    --screenshot "$OUT/$size-menu.png@1" --screenshot "$OUT/$size-play.png@6" \
    --screenshot "$OUT/$size-paused.png@7.5" &
  pids+=($!)
done
for p in "${pids[@]}"; do wait "$p"; done
ls "$OUT"
