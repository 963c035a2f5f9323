#!/usr/bin/env bash
# The classic GA's best tour after a fixed time with each selection scheme: roulette (the
# default), tournaments of 2 and linear ranking with pressure 1.5, on the same random cities and
# seeds. N = 100, default operators (OX 0.6, inversion 0.1, elitism).
#   bench/selection.sh [build folder] [seconds per run] [seeds]
# Prints, for 100 and 1,000 cities, the mean best length and generations of each scheme over the
# seeds 1 .. seeds, and each scheme's mean against the roulette's. The schemes take turns seed by
# seed, so a change in the machine's load falls on all of them alike; the load is printed before
# and after.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
seconds=${2:-10}
seeds=${3:-5}
run="$build/cli/tessera-run"
[ -x "$run" ] || { echo "no $run: build the tessera-run target first" >&2; exit 1; }
schemes=(roulette tournament ranking)

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-7s %-11s %-17s %-14s %-12s %s\n' cities scheme "mean best length" "vs roulette" generations "best lengths (seeds 1..$seeds)"
for cities in 100 1000; do
  declare -A sum=() gens=() lengths=()
  for seed in $(seq "$seeds"); do
    for scheme in "${schemes[@]}"; do
      out=$("$run" -n "$cities" -N 100 --selection "$scheme" --stop generations -g 2000000000 \
              --time-limit "$seconds" -s "$seed" --quiet)
      best=$(awk '/^best length:/ { print $3 }' <<<"$out")
      made=$(awk '/^generations:/ { print $2 }' <<<"$out")
      sum[$scheme]=$(awk -v a="${sum[$scheme]:-0}" -v b="$best" 'BEGIN { print a + b }')
      gens[$scheme]=$(awk -v a="${gens[$scheme]:-0}" -v b="$made" 'BEGIN { print a + b }')
      lengths[$scheme]="${lengths[$scheme]:-}${lengths[$scheme]:+ }$best"
    done
  done
  roulette=$(awk -v s="${sum[roulette]}" -v n="$seeds" 'BEGIN { print s / n }')
  for scheme in "${schemes[@]}"; do
    mean=$(awk -v s="${sum[$scheme]}" -v n="$seeds" 'BEGIN { printf "%.0f", s / n }')
    ratio=$(awk -v m="${sum[$scheme]}" -v n="$seeds" -v r="$roulette" 'BEGIN { printf "%+.1f %%", (m / n / r - 1) * 100 }')
    made=$(awk -v s="${gens[$scheme]}" -v n="$seeds" 'BEGIN { printf "%.0f", s / n }')
    printf '%-7s %-11s %-17s %-14s %-12s %s\n' "$cities" "$scheme" "$mean" "$ratio" "$made" "${lengths[$scheme]}"
  done
  unset sum gens lengths
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "each run: tessera-run -n CITIES -N 100 --selection SCHEME --stop generations -g 2000000000 --time-limit $seconds -s SEED --quiet"
