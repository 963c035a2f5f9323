#!/usr/bin/env bash
# Installs what Tessera needs to build and test on Debian 12; does nothing when all is present.
# As root it installs at once; as another user through sudo. Without sudo (a minimal Debian, or
# one installed with a root password) it lists what is missing and the command to run as root.
set -euo pipefail
packages=(cmake g++ make pkg-config qt6-base-dev libqcustomplot-dev libgl1-mesa-dev
          libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev xvfb xauth locales
          qt6-tools-dev qt6-tools-dev-tools qt6-svg-dev)
packages+=(libnanoflann-dev)  # the k-d tree of the neighbour lists
packages+=(xdotool python3-xlib x11-utils)  # scripts/long-session.sh
packages+=(libopenmpi-dev openmpi-bin)  # sweeps shared over MPI processes
packages+=(help2man dpkg-dev man-db desktop-file-utils appstream bash-completion lintian)  # the package and its checks
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# A decimal-comma locale lets the tests check that numbers are written with a point anyway.
make_test_locale() {
  command -v locale-gen >/dev/null 2>&1 || return 0
  locale -a 2>/dev/null | grep -qi '^de_DE.utf8$' && return 0
  [ "$(id -u)" -eq 0 ] || return 0
  sed -i 's/^# *de_DE.UTF-8/de_DE.UTF-8/' /etc/locale.gen && locale-gen >/dev/null
}
if [ ${#missing[@]} -eq 0 ]; then
  make_test_locale
  exit 0
fi

# Tells a user who cannot install what to do instead, and fails.
cannot_install() {
  local self
  self=$(realpath "$0")
  {
    echo "Tessera needs these packages, which are not installed: ${missing[*]}"
    echo "$1 Install them as root, then run this again; for example:"
    echo "  su -c $(printf %q "$self")"
    echo "or, as root:"
    echo "  apt-get update && apt-get install -y ${missing[*]}"
  } >&2
  exit 1
}

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || cannot_install "Installing needs root, and sudo is not available."
  as_root=(sudo)
fi
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq || cannot_install "The package lists could not be updated."
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" ||
  cannot_install "The installation failed."
make_test_locale
