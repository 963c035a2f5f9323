#!/usr/bin/env bash
# Set-up, build, launch Tessera.
set -euo pipefail
cd "$(dirname "$0")/.."

# Tessera is a desktop program. Without a display it could only fail once built, so say what it
# needs first. The platforms named here draw without one.
case "${QT_QPA_PLATFORM:-}" in
  offscreen*|minimal*|vnc*|linuxfb*|eglfs*) ;;
  *)
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
      {
        echo "Tessera needs a desktop session: no display is set (DISPLAY or WAYLAND_DISPLAY)."
        echo "Run it from a desktop, or start an X server such as Xvfb first, for example:"
        echo "  Xvfb :1 & DISPLAY=:1 $0"
      } >&2
      exit 1
    fi
    ;;
esac

scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target tessera
exec build/app/tessera
