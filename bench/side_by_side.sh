#!/usr/bin/env bash
# Generations per second and peak memory of tessera-run at 100, 1,000, 10,000 and 32,767 random
# cities (N = 100, default operators, fixed seed): the figures to set beside another GA library
# run on the same cities with the same operators.
#   bench/side_by_side.sh [build folder] [repetitions]
# Prints one row per size: the median generations per second of the run itself (set-up left
# out, as tessera-run reports it), the median peak resident memory of the whole process, and the
# command. Needs /usr/bin/time (Debian package time).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
reps=${2:-5}
run="$build/cli/tessera-run"
[ -x "$run" ] || { echo "no $run: build the tessera-run target first" >&2; exit 1; }
command -v /usr/bin/time >/dev/null || { echo "needs /usr/bin/time (apt-get install time)" >&2; exit 1; }

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-8s %-14s %-12s %s\n' cities "generations/s" "peak memory" command
# cities, generations: each run takes about a second on a 2-core machine.
for size in "100 40000" "1000 5000" "10000 500" "32767 150"; do
  set -- $size
  args=(-n "$1" -N 100 --stop generations -g "$2" -s 7 --quiet)
  rates=() peaks=()
  for _ in $(seq "$reps"); do
    out=$(/usr/bin/time -f "peak %M" "$run" "${args[@]}" 2>&1)
    rates+=("$(awk '/^generations per second:/ { print $4 }' <<<"$out")")
    peaks+=("$(awk '/^peak / { print $2 }' <<<"$out")")
  done
  rate=$(printf '%s\n' "${rates[@]}" | median)
  peak=$(printf '%s\n' "${peaks[@]}" | median)
  printf '%-8s %-14.0f %-12s %s\n' "$1" "$rate" "$((peak / 1024)) MB" "tessera-run ${args[*]}"
done
