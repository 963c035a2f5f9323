#!/usr/bin/env bash
# How long tessera-run takes to read a TSPLIB file of 20 MB, almost all of it COMMENT lines
# (about 200,000 of 100 characters), and to make one generation on its 3 cities.
# Usage: bench/long_comment.sh [build dir] [megabytes]
set -euo pipefail
build=${1:-build}
megabytes=${2:-20}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
file="$folder/comments.tsp"
{
  echo "NAME: comments"
  echo "TYPE: TSP"
  awk -v lines=$((megabytes * 1024 * 1024 / 100)) 'BEGIN { for (i = 0; i < lines; ++i) printf "COMMENT: %090d\n", i }'
  printf 'DIMENSION: 3\nEDGE_WEIGHT_TYPE: EUC_2D\nNODE_COORD_SECTION\n1 0 0\n2 3 0\n3 0 4\nEOF\n'
} > "$file"
start=$(date +%s.%N)
"$build/cli/tessera-run" --file "$file" -N 2 --stop generations -g 1 --seed 1 -q > /dev/null
end=$(date +%s.%N)
printf '%s MB of COMMENT lines: read and run in %.2f s\n' "$(du -m "$file" | cut -f1)" "$(echo "$end - $start" | bc)"
