#!/usr/bin/env bash
# The set-up and run commands on machines unlike the developer's: a user without sudo, a user
# whose sudo refuses, root, and no display. Each case runs a copy of the scripts with a PATH of
# stubs that stand in for the package tools, sudo, id and cmake, and record how they were called.
#   ScriptsTest.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A fresh copy of the scripts and a stub directory; $1 lists the packages installed ("all" for
# every one), $2 the user id, $3 what sudo does ("none" when there is no sudo).
prepare() {
  rm -rf "$work/case"
  mkdir -p "$work/case/repo/scripts" "$work/case/repo/build/app" "$work/case/bin"
  cp "$source_dir/scripts/setup.sh" "$source_dir/scripts/run.sh" "$work/case/repo/scripts/"
  local bin=$work/case/bin
  for tool in bash env grep realpath dirname cat nproc; do ln -s "$(command -v "$tool")" "$bin/$tool"; done
  cat >"$bin/dpkg-query" <<STUB
#!/bin/bash
installed="$1"
[ "\$installed" = all ] || [[ " \$installed " == *" \${@: -1} "* ]] || exit 1
printf 'install ok installed'
STUB
  printf '#!/bin/bash\necho %s\n' "$2" >"$bin/id"
  printf '#!/bin/bash\necho "apt-get $*" >>"%s/calls"\n' "$work/case" >"$bin/apt-get"
  printf '#!/bin/bash\necho "cmake $*" >>"%s/calls"\n' "$work/case" >"$bin/cmake"
  printf '#!/bin/bash\necho "tessera" >>"%s/calls"\n' "$work/case" >"$work/case/repo/build/app/tessera"
  case $3 in
    works) printf '#!/bin/bash\necho "sudo $*" >>"%s/calls"\nexec "$@"\n' "$work/case" >"$bin/sudo" ;;
    refuses) printf '#!/bin/bash\necho "user is not in the sudoers file." >&2\nexit 1\n' >"$bin/sudo" ;;
  esac
  chmod +x "$bin"/* "$work/case/repo/build/app/tessera"
  touch "$work/case/calls"
}

# Runs a script of the copy with the stubs only; leaves its exit status, output and calls.
run() {
  local script=$1; shift
  output=$(cd "$work/case" && env -i PATH="$work/case/bin" HOME="$work/case" "$@" repo/scripts/"$script" 2>&1)
  status=$?
  calls=$(cat "$work/case/calls")
}

expect() {  # name, condition
  if ! eval "$2"; then fail "$1"; echo "  status $status; output:"; echo "$output" | sed 's/^/    /'; echo "  calls:"; echo "$calls" | sed 's/^/    /'; fi
}

prepare all 1000 none
run setup.sh
expect "all present: nothing to do" '[ $status -eq 0 ] && [ -z "$output" ] && [ -z "$calls" ]'

prepare "cmake g++" 1000 none
run setup.sh
expect "no sudo: fails" '[ $status -ne 0 ]'
expect "no sudo: names the missing packages" '[[ $output == *"qt6-base-dev"* && $output == *"libgtest-dev"* && $output != *"g++ "* ]]'
expect "no sudo: gives the command to run as root" '[[ $output == *"su -c "*"/repo/scripts/setup.sh"* && $output == *"apt-get install -y "*"qt6-base-dev"* ]]'
expect "no sudo: installs nothing" '[ -z "$calls" ]'

prepare "cmake g++" 1000 refuses
run setup.sh
expect "sudo refuses: fails with the advice" '[ $status -ne 0 ] && [[ $output == *"not in the sudoers"* && $output == *"su -c "* ]]'

prepare "cmake g++" 1000 works
run setup.sh
expect "with sudo: installs the missing packages through it" \
  '[ $status -eq 0 ] && [[ $calls == *"sudo "*"apt-get install -y -qq make pkg-config qt6-base-dev"* ]]'

prepare "cmake g++" 0 none
run setup.sh
expect "root: installs without sudo" \
  '[ $status -eq 0 ] && [[ $calls == *"apt-get update"* && $calls == *"apt-get install -y -qq make"* && $calls != *sudo* ]]'

for platform in "" xcb wayland; do
  prepare all 1000 none
  run run.sh QT_QPA_PLATFORM="$platform"
  expect "no display ($platform): says what is needed" '[ $status -ne 0 ] && [[ $output == *"needs a desktop session"* && $output == *"Xvfb"* ]]'
  expect "no display ($platform): builds nothing" '[ -z "$calls" ]'
done

for environment in DISPLAY=:5 WAYLAND_DISPLAY=wayland-0 QT_QPA_PLATFORM=offscreen; do
  prepare all 1000 none
  run run.sh "$environment"
  expect "$environment: builds and starts" '[ $status -eq 0 ] && [[ $calls == *"cmake --build"*"tessera"* ]]'
done

[ $failures -eq 0 ] && echo "all cases passed"
exit $((failures > 0))
