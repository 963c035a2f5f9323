#!/usr/bin/env bash
# 16 trials of kroA100 (N = 100, 2,000 generations) on one thread and on two: the wall time of
# each, their ratio, and whether the two CSVs agree but for the time column. On a machine busy
# with other work the wall times say little; the processor times show whether the second
# thread got a core of its own.
# Usage: [TRIALS=16] [GENERATIONS=2000] [INDIVIDUALS=100] bench/trials_jobs.sh [build dir] [extra tessera-run options]
set -euo pipefail
build=${1:-build}
shift || true
here=$(cd "$(dirname "$0")/.." && pwd)
run="$build/cli/tessera-run"
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
trials=(--file "$here/data/tsplib/kroA100.tsp" -N "${INDIVIDUALS:-100}" --stop generations -g "${GENERATIONS:-2000}"
        --trials "${TRIALS:-16}" --seed 1 -q "$@")

# Prints: wall seconds, processor seconds (user + system).
measure() {
  local start end
  start=$(date +%s.%N)
  /usr/bin/time -o "$folder/cpu.txt" -f "%U %S" "$@" > /dev/null
  end=$(date +%s.%N)
  echo "$(echo "$end - $start" | bc) $(awk '{ print $1 + $2 }' "$folder/cpu.txt")"
}

echo "load before: $(uptime)"
read -r one oneCpu < <(measure "$run" "${trials[@]}" --jobs 1 --csv "$folder/one.csv")
read -r two twoCpu < <(measure "$run" "${trials[@]}" --jobs 2 --csv "$folder/two.csv")
echo "load after:  $(uptime)"
# The last column is the time each trial took.
cmp -s <(cut -d, -f1-6 "$folder/one.csv") <(cut -d, -f1-6 "$folder/two.csv") && same=yes || same=NO
printf -- '--jobs 1: wall %.2f s, processor %.2f s\n' "$one" "$oneCpu"
printf -- '--jobs 2: wall %.2f s, processor %.2f s\n' "$two" "$twoCpu"
printf 'speed-up: %.2f (wall, --jobs 1 / --jobs 2)\nsame CSV but for the times: %s\n' "$(echo "$one / $two" | bc -l)" "$same"
