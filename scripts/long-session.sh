#!/usr/bin/env bash
# A long session: Tessera under its own Xvfb with all four views open and drawn on-line, running
# one problem for a given time. Samples the resident memory every 30 s and prints the first and
# the last figure; a probe pings the main window once a second and prints the worst answer delay.
#
#   scripts/long-session.sh [-c CITIES] [-m MINUTES] [-d DISPLAY] [-s SCREENSHOT.png] [-b]
#
# With -b the session runs tessera_long_session_bench on the same Xvfb instead of driving the
# windows by hand: the main window with all four views, the given cities (1,000 if not given) and
# minutes (30 if not given); each minute it prints the generations per second and the resident
# memory, and it fails (exit 2) unless the memory at the end is at most 120 % of minute 2's and
# the last minute's generations per second are at least 80 % of minute 2's.
#
# Defaults: the default problem (10 cities), 60 minutes, display :117. With -s, pictures of the
# screen when the run starts (NAME-start.png) and when the session ends. The run is set up through
# the data form with the keyboard and mouse (xdotool) exactly as a user would: the given number
# of cities, every view on, and a stop condition far beyond the session so the run goes on
# until the session ends. Uses the binary in build/ (built when missing). Two sessions can run
# side by side on different displays.
set -euo pipefail
cd "$(dirname "$0")/.."

cities=10
minutes=60
screen=:117
shot=
bench=
citiesGiven=
minutesGiven=
while getopts "c:m:d:s:b" option; do
  case $option in
    c) cities=$OPTARG; citiesGiven=1 ;;
    m) minutes=$OPTARG; minutesGiven=1 ;;
    d) screen=$OPTARG ;;
    s) shot=$OPTARG ;;
    b) bench=1 ;;
    *) sed -n '5p' "$0" >&2; exit 2 ;;
  esac
done

for tool in Xvfb xdotool /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/setup.sh" >&2; exit 1; }
done
if [ -n "$shot" ]; then
  command -v import >/dev/null || { echo "a screenshot needs import (imagemagick)" >&2; exit 1; }
fi
/usr/bin/python3 -c "import Xlib" 2>/dev/null || { echo "python3-xlib is missing: run scripts/setup.sh" >&2; exit 1; }
if [ ! -x build/app/tessera ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j"$(nproc)" --target tessera
fi

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

Xvfb "$screen" -screen 0 1400x900x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$screen
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

if [ -n "$bench" ]; then
  [ -n "$citiesGiven" ] || cities=1000
  [ -n "$minutesGiven" ] || minutes=30
  if [ ! -x build/bench/tessera_long_session_bench ]; then
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build -j"$(nproc)" --target tessera_long_session_bench
  fi
  build/bench/tessera_long_session_bench "$minutes" "$cities"
  exit $?
fi

build/app/tessera >/dev/null 2>&1 &
app=$!
pids=("$app" "${pids[@]}")
main=$(xdotool search --sync --onlyvisible --pid "$app" --name "TE$" | head -1)

# Clicks inside a window, at a point relative to its top-left corner.
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.3; }

# The data form: pages are picked by their tabs, and fields clicked, at fixed distances from the
# form's top-left corner (the form has a fixed size).
xdotool windowfocus --sync "$main"
xdotool key ctrl+n
form=$(xdotool search --sync --onlyvisible --name "^Data Form" | head -1)
xdotool windowfocus --sync "$form"
click "$form" 165 23                                   # Data
click "$form" 263 147                                  # "Cities number"
xdotool key ctrl+a
xdotool type "$cities"
click "$form" 228 23                                   # Windows
click "$form" 28 129                                   # "Bar Graph" on; the others are on already
click "$form" 288 23                                   # Stop
click "$form" 149 111                                  # generations without improvement
xdotool key ctrl+a
xdotool type 2000000000
xdotool key Return
sleep 2
if xdotool search --onlyvisible --name "^Data Form" >/dev/null 2>&1; then
  echo "the data form did not accept the entries" >&2; exit 1
fi
if [ -n "$shot" ]; then import -window root "${shot%.png}-start.png"; fi
click "$main" 48 34                                    # Start on the tool bar

echo "Tessera pid $app on $screen: $cities cities, all four views, $minutes minutes"
/usr/bin/python3 scripts/answer-probe.py "$main" $((minutes * 60)) &
probe=$!
pids=("$probe" "${pids[@]}")

rss() { awk '/^VmRSS/ { print $2 }' "/proc/$app/status"; }
first=$(rss)
last=$first
echo "   0.0 min  resident ${first} kB"
end=$((SECONDS + minutes * 60))
while [ $SECONDS -lt $end ]; do
  sleep $((end - SECONDS < 30 ? end - SECONDS : 30))
  kill -0 "$app" 2>/dev/null || { echo "Tessera ended before the session did" >&2; exit 1; }
  last=$(rss)
  # The machine's load beside each figure: a starved window answers late whatever its code does.
  awk -v s=$((minutes * 60 - end + SECONDS)) -v kb="$last" -v load="$(cut -d' ' -f1 /proc/loadavg)" \
    'BEGIN { printf "%6.1f min  resident %s kB  (load %s)\n", s / 60, kb, load }'
done
wait "$probe" || true
if [ -n "$shot" ]; then import -window root "$shot"; fi
echo "resident memory: first ${first} kB, last ${last} kB"
