#!/usr/bin/env bash
# Installs what Tessera needs to build and test on Debian 12; does nothing when all is present.
set -euo pipefail
packages=(cmake g++ make pkg-config qt6-base-dev libqcustomplot-dev libgl1-mesa-dev
          libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev xvfb xauth
          libopenmpi-dev openmpi-bin)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
