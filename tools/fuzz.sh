#!/usr/bin/env bash
# The content fuzzer at length (`make fuzz`): CASES cases shared by JOBS processes, process j with
# seed SEED*1000+j. Each case checks one mutated file; the cross-file checks run on every 100th case
# and the game is played on every 200th (those two cost most: a million cases would otherwise take
# hours). Prints the cases done every minute, each process's summary and the total time. A process
# that crashes or hangs leaves its input in its work folder; it is copied to tests/fuzz/found/ to
# become a regression case (tests/fuzz/regressions/) once fixed. A case the check passed and the game
# refused is printed too and fails the run.
set -u
build=${1:-build} cases=${2:-1000000} jobs=${3:-2} seed=${4:-1}
playEvery=${FUZZ_PLAY_EVERY:-200} crossEvery=${FUZZ_CROSS_EVERY:-100}
fuzz="$build/tests/fuzz/cw_content_fuzz"
[ -x "$fuzz" ] || { echo "fuzz: $fuzz is not built" >&2; exit 2; }
export SDL_VIDEODRIVER=offscreen
# A copy of the program, so a rebuild during a long run does not change what runs.
mkdir -p "$build/fuzz"
cp "$fuzz" "$build/fuzz/cw_content_fuzz"
fuzz="$build/fuzz/cw_content_fuzz"
per=$(( (cases + jobs - 1) / jobs ))
start=$(date +%s)
pids=()
for j in $(seq 1 "$jobs"); do
  work="$build/fuzz/job$j"
  mkdir -p "$work"
  "$fuzz" --cases "$per" --seed $((seed * 1000 + j)) --play-every "$playEvery" --cross-every "$crossEvery" \
    --work "$work" >"$work/summary.txt" 2>"$work/log.txt" &
  pids+=($!)
done

# Progress: the processes print a line every 1,000 cases.
running() { for p in "${pids[@]}"; do kill -0 "$p" 2>/dev/null && return 0; done; return 1; }
while running; do
  sleep 60
  done_cases=0
  for j in $(seq 1 "$jobs"); do
    n=$(grep -o '^content fuzz: [0-9]* cases$' "$build/fuzz/job$j/log.txt" 2>/dev/null | tail -n 1 | tr -dc '0-9')
    done_cases=$((done_cases + ${n:-0}))
  done
  echo "fuzz: $done_cases of $((per * jobs)) cases after $(( $(date +%s) - start )) s"
done

failed=0
for j in $(seq 1 "$jobs"); do
  work="$build/fuzz/job$j"
  if wait "${pids[$((j - 1))]}"; then
    cat "$work/summary.txt"
    if grep -q 'the check passed it' "$work/log.txt"; then
      failed=1
      grep 'the check passed it' "$work/log.txt"
    fi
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
