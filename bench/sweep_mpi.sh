#!/usr/bin/env bash
# Wall time of one 24-run sweep on one process and shared over `mpirun -np 2`; prints both, the
# speed-up, and the machine's load (the figures mean little on a machine busy with other work).
# Usage: bench/sweep_mpi.sh [build dir] [extra tessera-run options]
set -euo pipefail
build=${1:-build}
shift || true
here=$(cd "$(dirname "$0")/.." && pwd)
run="$build/cli/tessera-run"
data="$here/data/tsplib"
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
grid=(--grid "crossover=ox,pmx,cx;mutation-prob=0.05,0.1;file=$data/kroA100.tsp,$data/berlin52.tsp"
      --trials 2 --seed 1 --stop generations -g 20000 -N 100 "$@")

# Wall seconds of a command, then the sweep's own time (without mpirun's start and end).
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" > "$folder/out.txt"
  end=$(date +%s.%N)
  echo "$(echo "$end - $start" | bc) $(sed -n 's/^sweep time: \(.*\) s$/\1/p' "$folder/out.txt")"
}

echo "load before: $(uptime)"
read -r one oneSweep < <(seconds "$run" "${grid[@]}" --csv "$folder/one.csv")
read -r two twoSweep < <(seconds mpirun --allow-run-as-root --oversubscribe -np 2 "$run" "${grid[@]}" --csv "$folder/two.csv")
echo "load after:  $(uptime)"
cmp -s "$folder/one.csv" "$folder/two.csv" && same=yes || same=NO
printf '1 process: %.2f s (sweep %.2f s)\nmpirun -np 2: %.2f s (sweep %.2f s)\n' "$one" "$oneSweep" "$two" "$twoSweep"
printf 'speed-up: %.2f wall, %.2f sweep\nsame CSV: %s\n' "$(echo "$one / $two" | bc -l)" "$(echo "$oneSweep / $twoSweep" | bc -l)" "$same"
