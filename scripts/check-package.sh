#!/usr/bin/env bash
# Builds Tessera's Debian package from a build folder (scripts/package.sh) and checks it as a lab
# gets it: its fields (a real maintainer) and file list (the copyright file and changelog among
# them), lintian's verdict (no errors), the desktop entry and the AppStream metadata validated, the
# package unpacked into a scratch root and both programs run from there (the GUI on the offscreen
# platform opens its help's start page from the installed collection), and the manual pages
# rendered with every option the programs' --help lists.
#   scripts/check-package.sh [BUILD_DIR]    (default build)
# Prints PASS or FAIL for each check and exits non-zero when any failed.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

pass() { echo "PASS: $1"; }
fail() {
  echo "FAIL: $1"
  failures=$((failures + 1))
}
# Runs a command as one check; its output is shown only when it fails.
check() {
  local what=$1
  shift
  if "$@" >"$work/output" 2>&1; then
    pass "$what"
  else
    fail "$what"
    sed 's/^/    /' "$work/output"
  fi
}

if ! deb=$(scripts/package.sh "$build"); then
  fail "the package is built (scripts/package.sh $build)"
  exit 1
fi
pass "the package is built: $(basename "$deb")"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
root=$work/root
share=$root/usr/share

field_is() { [ "$(dpkg-deb -f "$deb" "$1")" = "$2" ] || { echo "$1: '$(dpkg-deb -f "$deb" "$1")', not '$2'"; return 1; }; }
# The field is read whole before grep looks: grep -q stops at the first match, and under pipefail
# the writer cut off by it would fail the check at random.
field_has() {
  local value
  value=$(dpkg-deb -f "$deb" "$1")
  grep -q -- "$2" <<<"$value" || { echo "$1: '$value' without $2"; return 1; }
}
names_version_section() { field_is Package tessera && field_is Version "$version" && field_is Section science; }
check "package name, version $version, section science" names_version_section
# A maintainer a user can write to: a name and an address that is not on the building machine.
real_maintainer() {
  local maintainer
  maintainer=$(dpkg-deb -f "$deb" Maintainer)
  [[ $maintainer =~ ^[^\<\>@]+\ \<[^\<\>@[:space:]]+@[^\<\>@[:space:]]+\.[A-Za-z]+\>$ ]] && [[ $maintainer != *@localhost* ]] ||
    { echo "Maintainer: '$maintainer' is not \"Name <address>\" with a real address"; return 1; }
}
maintainer_description() { real_maintainer && field_has Description 'travelling salesman'; }
check "maintainer (a name and a real address) and description" maintainer_description
library_dependencies() {
  field_has Depends libqt6widgets6 && field_has Depends libqt6help6 && field_has Depends libqt6sql6-sqlite &&
    field_has Depends libc6
}
check "dependencies found by dpkg-shlibdeps, and the help's SQLite driver" library_dependencies

dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$work/contents"
listed() {
  local missing=0
  for path in /usr/bin/tessera /usr/bin/tessera-run \
    /usr/share/tessera/tessera.qhc /usr/share/tessera/tessera.qch \
    /usr/share/tessera/data/tsplib/berlin52.tsp /usr/share/tessera/data/tsplib/berlin52.opt.tour \
    /usr/share/applications/tessera.desktop /usr/share/icons/hicolor/scalable/apps/tessera.svg \
    /usr/share/icons/hicolor/48x48/apps/tessera.png /usr/share/icons/hicolor/128x128/apps/tessera.png \
    /usr/share/icons/hicolor/256x256/apps/tessera.png /usr/share/metainfo/org.tessera.Tessera.metainfo.xml \
    /usr/share/man/man1/tessera.1.gz /usr/share/man/man1/tessera-run.1.gz \
    /usr/share/bash-completion/completions/tessera-run \
    /usr/share/doc/tessera/copyright /usr/share/doc/tessera/changelog.Debian.gz; do
    grep -qx -- "$path" "$work/contents" || { echo "not in the package: $path"; missing=1; }
  done
  return $missing
}
check "dpkg-deb -c lists the programs, help, samples, menu entry, icons, metadata, manual pages, completion, copyright, changelog" listed

# Debian's own checker of packages: no errors; its warnings are listed here without failing.
lintian_clean() {
  command -v lintian >/dev/null || { echo "lintian is not installed (scripts/setup.sh installs it)"; return 1; }
  lintian --fail-on error "$deb" >"$work/lintian" 2>&1
  local status=$?
  cat "$work/lintian"
  [ "$status" -eq 0 ] && ! grep -q '^E: ' "$work/lintian"
}
check "lintian finds no errors in the package" lintian_clean
grep '^W: ' "$work/lintian" 2>/dev/null | sed 's/^/    lintian warns: /'

if ! dpkg-deb -x "$deb" "$root"; then
  fail "the package unpacks into a scratch root"
  exit 1
fi
pass "the package unpacks into a scratch root (dpkg -x)"

# Open MPI: the runner links its library when built with it, so that is a dependency; mpirun is
# needed only for sweeps over processes, so it is a recommendation.
if grep -q 'NEEDED.*libmpi' <<<"$(readelf -d "$root/usr/bin/tessera-run")"; then
  mpi_fields() { field_has Depends libopenmpi && field_has Recommends openmpi-bin; }
  check "tessera-run links Open MPI: its library a dependency, mpirun recommended" mpi_fields
fi

check "desktop-file-validate passes on the menu entry" desktop-file-validate "$share/applications/tessera.desktop"
check "appstreamcli validate --no-net passes on the metadata" \
  appstreamcli validate --no-net "$share/metainfo/org.tessera.Tessera.metainfo.xml"
png_size() { python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); assert d[:8]==b"\x89PNG\r\n\x1a\n"; print("%dx%d" % struct.unpack(">II", d[16:24]))' "$1"; }
icons_ok() {
  for size in 48 128 256; do
    [ "$(png_size "$share/icons/hicolor/${size}x${size}/apps/tessera.png")" = "${size}x${size}" ] ||
      { echo "the ${size}x${size} icon is not ${size} pixels square"; return 1; }
  done
}
check "the PNG icons have their folders' sizes" icons_ok

says_version() {
  local said
  said=$("$root/usr/bin/$1" --version 2>&1)
  [ "$said" = "$1 $version" ] || { echo "$1 --version: $said"; return 1; }
}
check "tessera-run --version from the scratch root" says_version tessera-run
check "tessera --version from the scratch root" says_version tessera
short_run() {
  "$root/usr/bin/tessera-run" --file "$share/tessera/data/tsplib/berlin52.tsp" --stop generations \
    --generations 40 --seed 5 >"$work/run" 2>&1 || { cat "$work/run"; return 1; }
  grep -q '^generations: 40$' "$work/run" && grep -q 'gap' "$work/run" || { cat "$work/run"; return 1; }
}
check "a short tessera-run on the installed berlin52 (with its optimum's gap)" short_run
help_found() {
  local said
  said=$(QT_QPA_PLATFORM=offscreen HOME=$work/home XDG_CACHE_HOME=$work/home/.cache \
    "$root/usr/bin/tessera" --check-help 2>"$work/help-errors") || { cat "$work/help-errors"; return 1; }
  [ "$said" = "$share/tessera/tessera.qhc: Tessera Help" ] || { echo "$said"; cat "$work/help-errors"; return 1; }
}
check "tessera from the scratch root opens its help's start page from share/tessera" help_found
# The collection names its documentation relative to itself, so the installed help never reads
# the build tree's copy (which is still there while this runs).
registered_relative() {
  python3 - "$share/tessera/tessera.qhc" <<'PY'
import sqlite3, sys
names = [row[0] for row in sqlite3.connect(sys.argv[1]).execute("select FilePath from NamespaceTable")]
print(names)
sys.exit(0 if names and all(not name.startswith("/") for name in names) else 1)
PY
}
check "the installed collection registers its documentation by a relative path" registered_relative

# Every option that --help lists appears in the rendered manual page.
man_has_every_option() {
  local program=$1 page=$2 missing=0
  LC_ALL=C MANWIDTH=200 man -l "$page" 2>/dev/null | col -bx >"$work/man-$program"
  [ -s "$work/man-$program" ] || { echo "man -l $page rendered nothing"; return 1; }
  "$root/usr/bin/$program" --help | grep -E '^\s+-' | grep -oE -- '(^|[[:space:],])--?[A-Za-z][A-Za-z0-9-]*' |
    tr -d ' ,\t' | sort -u >"$work/options-$program"
  [ -s "$work/options-$program" ] || { echo "$program --help lists no options"; return 1; }
  while read -r option; do
    grep -qE -- "(^|[^A-Za-z0-9-])$option([^A-Za-z0-9-]|\$)" "$work/man-$program" ||
      { echo "$option is not in the manual page"; missing=1; }
  done <"$work/options-$program"
  return $missing
}
for program in tessera-run tessera; do
  check "man $program.1 renders every option of $program --help" \
    man_has_every_option "$program" "$share/man/man1/$program.1.gz"
done

completes() {
  bash -n "$share/bash-completion/completions/tessera-run" || return 1
  [ -f /usr/share/bash-completion/bash_completion ] || return 0
  PATH=$root/usr/bin:$PATH bash -c '
    source /usr/share/bash-completion/bash_completion
    source "$1"
    COMP_WORDS=(tessera-run --cros); COMP_CWORD=1; COMP_LINE="tessera-run --cros"; COMP_POINT=${#COMP_LINE}
    _tessera_run tessera-run --cros tessera-run
    printf "%s\n" "${COMPREPLY[@]}"' _ "$share/bash-completion/completions/tessera-run" >"$work/completed"
  grep -qx -- '--crossover' "$work/completed" || { cat "$work/completed"; return 1; }
}
check "bash completes tessera-run's options" completes

if [ "$failures" -ne 0 ]; then
  echo "Package check: $failures check(s) FAILED"
  exit 1
fi
echo "Package check: all passed"
