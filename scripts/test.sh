#!/usr/bin/env bash
# Set-up, build everything, run every test (GUI tests on the offscreen platform); build the Debian
# package and check it; then two runs side by side under ThreadSanitizer; then the whole suite
# again in a build with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

# Runs the suite of a build dir with a fresh, empty temporary folder, and fails when the tests
# leave anything in it: every test keeps its files in a folder of its own and removes it.
run_tests() {
  local tmp
  tmp=$(mktemp -d)
  TMPDIR=$tmp TEST_TMPDIR=$tmp ctest --test-dir "$1" --output-on-failure -j"$jobs"
  if [ -n "$(ls -A "$tmp")" ]; then
    echo "The tests left files behind in $tmp:" >&2
    ls -A "$tmp" >&2
    exit 1
  fi
  rmdir "$tmp"
}

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
run_tests build

# The Debian package built from that build and checked as a lab installs it.
scripts/check-package.sh build

# Runs side by side on two threads, under ThreadSanitizer: only the core, that test and tessera-run.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSERA_TSAN=ON >/dev/null
cmake --build build-tsan -j"$jobs" --target tessera_parallel_tests tessera-run
run_tests build-tsan

# Leaks inside the system's graphics and font libraries are theirs, not ours.
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Open MPI keeps allocations to the end of a process that LeakSanitizer cannot trace back through
# its unloaded plugins: the sweeps over MPI are tested in the build above, this one runs without.
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSERA_SANITIZE=ON -DTESSERA_MPI=OFF >/dev/null
cmake --build build-sanitize -j"$jobs"
run_tests build-sanitize
