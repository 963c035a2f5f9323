#!/usr/bin/env bash
# How well each method solves: for TSPLIB instances with known optima, the mean and worst gap
# to the optimum at 1 s, 10 s and 60 s of a run (set-up included), and the median time to the
# optimum, for the classic GA at its best settings, the memetic GA (2-opt + Or-opt children),
# and the EAX GA on one thread and on two. Each run is one tessera-run process with its own seed.
#
#   bench/quality.sh [options]
#     --build DIR        build folder with cli/tessera-run (default: build)
#     --instances "A B"  instances of data/tsplib (default: berlin52 kroA100 a280 pr1002 dsj1000 fnl4461)
#     --methods "A B"    of classic memetic eax1 eax2 (default: all four)
#     --seconds S        length of a run (default 60); the gap is given at 1 s, 10 s and S s, those up to S
#     --seeds N          seeds of the classic and memetic GA (default 5); the EAX GA takes twice as many
#     --usa13509         only usa13509, the EAX GA on two threads, one seed, 20 minutes
#     --large            usa13509 (810 s), pla33810 (30 min) and pla85900 (60 min), the EAX GA on two
#                        threads, one seed each: the gap at checkpoints, generations, set-up time and
#                        peak memory
#     --out DIR          keep each run's convergence file there (default: a temporary folder, removed)
# A quick check: bench/quality.sh --instances "berlin52 kroA100" --seconds 5 --seeds 2
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
instances="berlin52 kroA100 a280 pr1002 dsj1000 fnl4461"
methods="classic memetic eax1 eax2"
seconds=60
seeds=5
out=""
large=0
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --instances) instances=$2; shift 2 ;;
    --methods) methods=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --seeds) seeds=$2; shift 2 ;;
    --usa13509) instances=usa13509; methods=eax2; seconds=1200; seeds=1; shift ;;
    --large) large=1; shift ;;
    --out) out=$2; shift 2 ;;
    -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "unknown option $1 (see the comment at the top of $0)" >&2; exit 2 ;;
  esac
done
run="$build/cli/tessera-run"
[ -x "$run" ] || { echo "no $run: build the tessera-run target first" >&2; exit 1; }
if [ -z "$out" ]; then
  out=$(mktemp -d)
  trap 'rm -rf "$out"' EXIT
fi
mkdir -p "$out"

# The optima of the instances without a tour file beside them.
optimum() {
  case "$1" in
    dsj1000) echo 18660188 ;; fnl4461) echo 182566 ;; usa13509) echo 19982859 ;;
    pla33810) echo 66048945 ;; pla85900) echo 142382641 ;; *) echo "" ;;
  esac
}

method_args() {
  case "$1" in
    # The classic GA at the best settings found: closest-neighbour start, the best two of children and parents.
    classic) echo "-N 200 --init closest --optimization local --stop no-improvement -w 2000000000" ;;
    memetic) echo "-N 30 --init random-2opt --optimization 2opt --stop no-improvement -w 2000000000" ;;
    eax1) echo "--algorithm eax -j 1 --stop-at-optimum" ;;
    eax2) echo "--algorithm eax -j 2 --stop-at-optimum" ;;
  esac
}

method_seeds() {
  case "$1" in eax*) echo $((seeds * 2)) ;; *) echo "$seeds" ;; esac
}

# The large instances: one run each, its whole process measured (peak memory from the kernel's
# accounting of the finished child).
if [ "$large" = 1 ]; then
  echo "load before: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores"
  echo "| instance | time limit | gap 60 s | gap 300 s | gap 900 s | gap 1800 s | gap at the end | generations | set-up | peak memory |"
  echo "|---|---|---|---|---|---|---|---|---|---|"
  for entry in usa13509:810 pla33810:1800 pla85900:3600; do
    instance=${entry%%:*}
    limit=${entry##*:}
    python3 - "$run" "$root/data/tsplib/$instance.tsp" "$(optimum "$instance")" "$limit" "$out/$instance" <<'PY'
import csv, resource, subprocess, sys
run, file, optimum, limit, stem = sys.argv[1:6]
report = subprocess.run([run, "--file", file, "--optimum", optimum, "--algorithm", "eax", "-j", "2",
                         "--stop-at-optimum", "--seed", "1", "--time-limit", limit, "--convergence",
                         stem + "-conv.csv"], check=True, capture_output=True, text=True).stdout
peak_mb = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
said = dict(line.split(": ", 1) for line in report.splitlines() if ": " in line)
with open(stem + "-conv.csv", newline="") as f:
    rows = list(csv.DictReader(f))
def gap_at(t):
    last = None
    for r in rows:
        if float(r["seconds"]) <= t:
            last = float(r["gap (%)"])
    return "-" if last is None or t > float(limit) else f"{last:.4f} %"
end = f"{float(rows[-1]['gap (%)']):.4f} % at {float(rows[-1]['seconds']):.0f} s" if rows else "-"
name = file.rsplit("/", 1)[-1][:-4]
print(f"| {name} | {limit} s | {gap_at(60)} | {gap_at(300)} | {gap_at(900)} | {gap_at(1800)} | {end} | "
      f"{said.get('generations', '?')} | {said.get('set-up time', '?')} | {peak_mb:.0f} MB |")
PY
  done
  echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
  exit 0
fi

# The moments the gap is given at: 1 s and 10 s where the runs are longer, and their end.
marks=$(awk -v s="$seconds" 'BEGIN { m = ""; if (1 < s) m = "1 "; if (10 < s) m = m "10 "; print m s }')
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores; runs of $seconds s"
header='| instance | method | seeds |'
rule='|---|---|---|'
for mark in $marks; do
  header="$header gap $mark s mean / worst |"
  rule="$rule---|"
done
echo "$header optimum reached | median time to optimum |"
echo "$rule---|---|"
for instance in $instances; do
  file="$root/data/tsplib/$instance.tsp"
  [ -f "$file" ] || { echo "no $file" >&2; exit 1; }
  known=$(optimum "$instance")
  for method in $methods; do
    n=$(method_seeds "$method")
    for seed in $(seq 1 "$n"); do
      conv="$out/$instance-$method-$seed.csv"
      # shellcheck disable=SC2046
      "$run" --file "$file" ${known:+--optimum "$known"} $(method_args "$method") --seed "$seed" \
        --time-limit "$seconds" --quiet --convergence "$conv" >/dev/null
    done
    python3 - "$out" "$instance" "$method" "$n" "$seconds" "$marks" <<'PY'
import csv, statistics, sys
out, instance, method, n, seconds = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), float(sys.argv[5])
marks = [float(m) for m in sys.argv[6].split()]
def gap_at(rows, t):
    last = None
    for r in rows:
        if float(r["seconds"]) <= t:
            last = float(r["gap (%)"])
    return last
cells, times = [], []
for seed in range(1, n + 1):
    with open(f"{out}/{instance}-{method}-{seed}.csv", newline="") as f:
        rows = list(csv.DictReader(f))
    cells.append([gap_at(rows, t) for t in marks])
    reached = [float(r["seconds"]) for r in rows if float(r["gap (%)"]) <= 0.0]
    times.append(reached[0] if reached else float("inf"))
def column(k):
    values = [c[k] for c in cells]
    if any(v is None for v in values):
        return "set-up longer"
    return f"{statistics.mean(values):.3f} % / {max(values):.3f} %"
# Runs that never reached the optimum count as infinitely long.
middle = statistics.median(times)
median = f"{middle:.2f} s" if middle != float("inf") else f"over {seconds:g} s"
reached = sum(1 for t in times if t != float("inf"))
gaps = " | ".join(column(k) for k in range(len(marks)))
print(f"| {instance} | {method} | {n} | {gaps} | {reached} of {n} | {median} |")
PY
  done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
