#!/usr/bin/env bash
# The content fuzzer at length (`make fuzz`): CASES cases shared by JOBS processes, process j with
# seed SEED*1000+j. Prints each process's summary and the total time. A process that crashes or hangs
# leaves its input in its work folder; it is copied to tests/fuzz/found/ to become a regression case
# (tests/fuzz/regressions/) once fixed.
set -u
build=${1:-build} cases=${2:-1000000} jobs=${3:-2} seed=${4:-1}
fuzz="$build/tests/fuzz/cw_content_fuzz"
[ -x "$fuzz" ] || { echo "fuzz: $fuzz is not built" >&2; exit 2; }
export SDL_VIDEODRIVER=offscreen
per=$(( (cases + jobs - 1) / jobs ))
start=$(date +%s)
pids=()
for j in $(seq 1 "$jobs"); do
  work="$build/fuzz/job$j"
  mkdir -p "$work"
  "$fuzz" --cases "$per" --seed $((seed * 1000 + j)) --play-every 50 --work "$work" >"$work/summary.txt" 2>"$work/log.txt" &
  pids+=($!)
done
failed=0
for j in $(seq 1 "$jobs"); do
  work="$build/fuzz/job$j"
  if wait "${pids[$((j - 1))]}"; then
    cat "$work/summary.txt"
  else
    failed=1
    mkdir -p tests/fuzz/found
    kept="tests/fuzz/found/seed$((seed * 1000 + j))-$(date +%Y%m%d-%H%M%S).case"
    cp "$work/last.case" "$kept"
    tail -n 3 "$work/log.txt"
    echo "fuzz: job $j failed; its input is kept as $kept"
  fi
done
echo "fuzz: $((per * jobs)) cases asked of $jobs processes in $(( $(date +%s) - start )) s"
exit $failed
