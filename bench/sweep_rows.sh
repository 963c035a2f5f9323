#!/usr/bin/env bash
# What a sweep's CSV costs as it grows: sweeps of 10,000 and of 40,000 short runs (5 cities, 2
# individuals, one generation each) written to a folder on the disk, one thread, and the ratio
# of the larger's time to four times the smaller's. A CSV whose rows cost the same however many
# came before gives a ratio near 1.
# Usage: bench/sweep_rows.sh [build dir] [folder on the disk to write in]
set -euo pipefail
build=${1:-build}
run="$build/cli/tessera-run"
folder=$(mktemp -d "${2:-$build}/sweep-rows.XXXXXX")
trap 'rm -rf "$folder"' EXIT

# Prints the sweep's own time in seconds.
sweep() {
  "$run" --grid "crossover=ox,pmx" --trials "$1" --seed 1 -n 5 -N 2 --stop generations -g 1 --jobs 1 \
         --csv "$folder/rows-$1.csv" | sed -n 's/^sweep time: \(.*\) s$/\1/p'
}

small=$(sweep 5000)
large=$(sweep 20000)
rows=$(($(wc -l < "$folder/rows-20000.csv") - 2))
printf '10,000 runs: %.2f s\n40,000 runs: %.2f s (%d rows)\nratio to 4 x 10,000: %.2f\n' \
       "$small" "$large" "$rows" "$(echo "$large / (4 * $small)" | bc -l)"
