#!/usr/bin/env bash
# Takes the pictures of the help (help/images/*.png) from the built program on a virtual screen:
#   scripts/help-screenshots.sh [build folder]
# Needs xvfb, xdotool and imagemagick; the program must be built. Rebuild afterwards so the
# help collection takes the new pictures.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=$root/help/images
display=:${HELP_SHOTS_DISPLAY:-97}
mkdir -p "$out"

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
sleep 1

# Files the program writes (the city editor's default.mst) land in the scratch folder.
cp "$build/app/tessera" "$work/"
cp "$build/app/tessera.qhc" "$build/app/tessera.qch" "$work/" 2>/dev/null || true
(cd "$work" && exec ./tessera) &
pids+=($!)

window() { xdotool search --sync --onlyvisible --name "$1" | head -1; }
focus() { xdotool windowfocus --sync "$1" 2>/dev/null || true; sleep 0.3; }
# A click at a point of a window, in the window's own co-ordinates.
click() { xdotool mousemove --window "$1" "$2" "$3" click "${4:-1}"; sleep 0.4; }
key() { xdotool key --clearmodifiers "$@"; sleep 0.4; }
shot() { sleep 0.5; import -window "$1" "$out/$2.png"; echo "help/images/$2.png"; }

main=$(window "Tessera - TSP")
xdotool windowmove "$main" 0 0 windowsize "$main" 1100 640
focus "$main"

# Points inside the data form placed at (150, 130), as the form lays itself out.
tab() { click "$form" "$1" 23; }
task_tab=35; operators_tab=99; data_tab=164; windows_tab=226; stop_tab=288
# OK sits 22 pixels above the form's bottom edge, whatever height the form takes.
form_height() { xdotool getwindowgeometry --shell "$form" | sed -n 's/^HEIGHT=//p'; }
ok_button() { click "$form" 622 $(( $(form_height) - 22 )); }
open_form() {
  focus "$main"
  key ctrl+n
  form=$(window "Data Form")
  xdotool windowmove "$form" 150 130
  sleep 0.5
}

# The five pages; the Operators page with the pointer resting on the selection scheme.
open_form
shot "$form" data-form-task
tab $operators_tab
xdotool mousemove --window "$form" 225 111
sleep 2.5
import -window root -crop 846x$(form_height)+150+130 "$out/data-form-operators.png"; echo help/images/data-form-operators.png
tab $data_tab
shot "$form" data-form-data
tab $windows_tab
shot "$form" data-form-windows
tab $stop_tab
shot "$form" data-form-stop

# A first run on 40 random cities with 40 individuals: the main window with its views.
tab $data_tab
click "$form" 350 136 ; key ctrl+a; xdotool type 40   # Cities number
click "$form" 350 183 ; key ctrl+a; xdotool type 40   # Individuals number
ok_button
sleep 2
click "$main" 48 33          # Start
sleep 12                     # the run stops after 100 generations without improvement
shot "$main" main-window
# The Run menu, open over the tool bar.
click "$main" 56 8           # Run
sleep 0.7
import -window root -crop 220x90+0+0 "$out/run-menu.png"; echo help/images/run-menu.png
key Escape

# The city editor, from the Data page with "From file" chosen, with 20 random cities and numbers.
open_form
tab $data_tab
click "$form" 38 95          # From file
click "$form" 726 56         # Create File
editor=$(window "Input co-ordinates")
xdotool windowmove "$editor" 300 100 windowsize "$editor" 560 460
sleep 0.5
click "$editor" 100 100 3
xdotool mousemove 464 254; sleep 0.7
xdotool mousemove 660 254; sleep 0.3; xdotool mousemove 660 276 click 1; sleep 0.5   # add random > 20
click "$editor" 100 100 3
xdotool mousemove 471 232 click 1; sleep 0.5   # show numbers
click "$editor" 200 300
click "$editor" 260 330
shot "$editor" city-editor
# Closing asks whether to save the cities: Tab from Save to Discard.
focus "$editor"; key Escape; key Tab; key space
focus "$form"; key Escape

# A test series of 10 trials on random cities, and its results.
open_form
tab $task_tab
click "$form" 230 110         # Tests ON
ok_button
sleep 1
click "$main" 48 33           # Start the series
results=$(window "Test Window")
xdotool windowmove "$results" 100 80
sleep 1
shot "$results" test-results
focus "$results"; key Escape
