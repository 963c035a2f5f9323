#!/usr/bin/env bash
# Pictures of the run status and of the window arrangement, taken from the built program on a
# virtual screen:
#   scripts/status-screenshots.sh [build folder] [output folder]
# finished.png: a default run set up through the data form, started with F5 and run to its stop
# condition (panel 0 says how it finished); cascaded.png: the same windows after Window > Cascade;
# tiled.png: after Window > Tile Vertically. Needs xvfb, xdotool and imagemagick.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=${2:-$build/screenshots}
display=:${STATUS_SHOTS_DISPLAY:-96}
mkdir -p "$out"
out=$(cd "$out" && pwd)

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

(cd "$work" && exec "$build/app/tessera") &
pids+=($!)

main=$(xdotool search --sync --onlyvisible --name "Tessera - TSP" | head -1)
xdotool windowmove "$main" 0 0 windowsize "$main" 1000 640
key() { xdotool windowfocus --sync "$main" 2>/dev/null || true; xdotool key --clearmodifiers "$@"; sleep 0.6; }
shot() { sleep 0.5; import -window "$main" "$out/$1.png"; echo "$out/$1.png"; }

key ctrl+n
xdotool search --sync --onlyvisible --name "^Data Form" >/dev/null
xdotool key Return                     # the defaults: 10 cities, log, line graph and tour window
sleep 1.5
key F5                                 # runs until 100 generations bring no improvement
sleep 3
shot finished
key alt+w c                            # Window > Cascade
shot cascaded
key alt+w v                            # Window > Tile Vertically
shot tiled
