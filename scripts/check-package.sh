#!/usr/bin/env bash
# make package-check: the package that make package built, as a user's
# system gets it. Its dependencies (found by dpkg-shlibdeps in the binary)
# and its recommended CJK font; its files unpacked with dpkg-deb into a
# scratch folder and checked with the desktop's validators; and the unpacked
# kwtool started under Xvfb with a tray by the display test, which finds its
# window and its tray icon; and lintian over the whole package.
#
# usage: check-package.sh [PACKAGE_FOLDER [BUILD_FOLDER]]
set -euo pipefail
cd "$(dirname "$0")/.."
packages=${1:-build-package}
build=${2:-build}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

debs=("$packages"/kwtool_*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "not one kwtool package in $packages; make package builds it"
deb=${debs[0]}
echo "$deb: $(stat -c %s "$deb") bytes"
dpkg-deb -f "$deb" Package Version Architecture Installed-Size Depends Recommends

# The names alone, one a line, without their versions.
depends=$(dpkg-deb -f "$deb" Depends | sed -e 's/ *([^)]*)//g' -e 's/, */\n/g')
for library in libc6 libstdc++6 libcurl4 libqt6core6 libqt6gui6 libqt6widgets6 ca-certificates; do
    grep -qxF "$library" <<<"$depends" || fail "the package does not depend on $library"
done
[ "$(dpkg-deb -f "$deb" Recommends)" = fonts-noto-cjk ] || fail "the package does not recommend fonts-noto-cjk"

# Lintian as a Debian maintainer runs it: no error and no warning (the
# tags it only reports for information are shown).
lintian --info --display-info --pedantic --fail-on error,warning "$deb" ||
    fail "lintian finds errors or warnings in the package"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch"
bash tests/desktop/check_installed_files.sh "$scratch"
file "$scratch/usr/bin/kwtool" | grep -q ', stripped' || fail "usr/bin/kwtool keeps its debugging information"

mkdir -p "$build/artifacts/package"
status=0
bash tests/display/display_test.sh "$scratch/usr/bin/kwtool" "$build/tests/display/kwtool_layout_probe" \
    "$build/artifacts/package" || status=$?
[ $status = 77 ] && fail "the display test cannot run here (make deps installs its tools)"
[ $status = 0 ] || fail "the unpacked kwtool failed the display test"
echo "the package's kwtool shows its window and its tray icon"
