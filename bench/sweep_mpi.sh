#!/usr/bin/env bash
# One 24-run sweep on one process and shared over `mpirun -np 2`: the wall time of each, the
# sweep's own time (without mpirun's start and end), and the processor time of the busiest
# process. On a machine busy with other work the wall times say little; the processor times
# give the speed-up two free cores would reach (the single process's time over the busiest's).
# Each process makes one run at a time (--jobs 1), so the processes alone share the work.
# Usage: [MPIRUN_FLAGS="--bind-to none"] bench/sweep_mpi.sh [build dir] [extra tessera-run options]
set -euo pipefail
build=${1:-build}
shift || true
here=$(cd "$(dirname "$0")/.." && pwd)
run="$build/cli/tessera-run"
data="$here/data/tsplib"
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
grid=(--grid "crossover=ox,pmx,cx;mutation-prob=0.05,0.1;file=$data/kroA100.tsp,$data/berlin52.tsp"
      --trials 2 --seed 1 --stop generations -g 20000 -N 100 --jobs 1 "$@")
timed=(/usr/bin/time -a -o "$folder/cpu.txt" -f "%U %S")

# Prints: wall seconds, sweep seconds, processor seconds of the busiest process.
measure() {
  local start end
  : > "$folder/cpu.txt"
  start=$(date +%s.%N)
  "$@" > "$folder/out.txt"
  end=$(date +%s.%N)
  echo "$(echo "$end - $start" | bc) $(sed -n 's/^sweep time: \(.*\) s$/\1/p' "$folder/out.txt")" \
       "$(awk '{ t = $1 + $2; if (t > m) m = t } END { print m }' "$folder/cpu.txt")"
}

echo "load before: $(uptime)"
read -r one oneSweep oneCpu < <(measure "${timed[@]}" "$run" "${grid[@]}" --csv "$folder/one.csv")
read -r two twoSweep twoCpu < <(measure mpirun --allow-run-as-root --oversubscribe ${MPIRUN_FLAGS:-} -np 2 \
                                        "${timed[@]}" "$run" "${grid[@]}" --csv "$folder/two.csv")
echo "load after:  $(uptime)"
grep "runs by process" "$folder/out.txt"
cmp -s "$folder/one.csv" "$folder/two.csv" && same=yes || same=NO
printf '1 process:    wall %.2f s, sweep %.2f s, processor %.2f s\n' "$one" "$oneSweep" "$oneCpu"
printf 'mpirun -np 2: wall %.2f s, sweep %.2f s, busiest process %.2f s\n' "$two" "$twoSweep" "$twoCpu"
printf 'speed-up: %.2f wall, %.2f sweep, %.2f processor time (single / busiest)\nsame CSV: %s\n' \
       "$(echo "$one / $two" | bc -l)" "$(echo "$oneSweep / $twoSweep" | bc -l)" "$(echo "$oneCpu / $twoCpu" | bc -l)" "$same"
