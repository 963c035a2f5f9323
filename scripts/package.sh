#!/usr/bin/env bash
# Builds Tessera's Debian package with CPack and prints the package's path.
#   scripts/package.sh [BUILD_DIR]    (default build-package, a Release build)
# An existing build folder keeps its own settings; only what the package holds is built.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-package}
settings=()
[ -f "$build/CMakeCache.txt" ] || settings=(-DCMAKE_BUILD_TYPE=Release)
cmake -S . -B "$build" "${settings[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)" --target tessera tessera-run tessera_help tessera_man tessera_package_doc >/dev/null
(cd "$build" && cpack -G DEB >/dev/null)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb="$build/tessera_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "package.sh: cpack wrote no $deb" >&2; exit 1; }
realpath "$deb"
