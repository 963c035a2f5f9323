#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given number of seconds
# (default 600), growing the corpus under fuzz/corpus. Usage: scripts/fuzz.sh [seconds] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
seconds=${1:-600}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(city_file form_numbers tsplib)
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DTESSERA_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
for t in "${targets[@]}"; do
  cmake --build build-fuzz -j"$(nproc)" --target "fuzz_$t"
  mkdir -p "fuzz/findings/$t"
  build-fuzz/fuzz/fuzz_$t "fuzz/corpus/$t" -max_total_time="$seconds" -max_len=4096 \
      -artifact_prefix="fuzz/findings/$t/" -print_final_stats=1
done
