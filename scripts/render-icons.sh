#!/usr/bin/env bash
# Renders the program's icon (packaging/icons/tessera.svg) into the PNG sizes that are kept in the
# tree beside it: the desktop's menu and the window icon use them. Needs rsvg-convert
# (librsvg2-bin). Run it after changing the SVG.
set -euo pipefail
cd "$(dirname "$0")/../packaging/icons"
for size in 48 128 256; do
  rsvg-convert --width "$size" --height "$size" tessera.svg --output "tessera-$size.png"
done
