#!/usr/bin/env bash
# Installs what Tessera needs to build and test on Debian 12; does nothing when all is present.
set -euo pipefail
packages=(cmake g++ make pkg-config qt6-base-dev libqcustomplot-dev libgl1-mesa-dev
          libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev xvfb xauth locales
          qt6-tools-dev qt6-tools-dev-tools)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# A decimal-comma locale lets the tests check that numbers are written with a point anyway.
make_test_locale() {
  locale -a 2>/dev/null | grep -qi '^de_DE.utf8$' && return 0
  [ "$(id -u)" -eq 0 ] || return 0
  sed -i 's/^# *de_DE.UTF-8/de_DE.UTF-8/' /etc/locale.gen && locale-gen >/dev/null
}
if [ ${#missing[@]} -eq 0 ]; then
  make_test_locale
  exit 0
fi
echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
make_test_locale
