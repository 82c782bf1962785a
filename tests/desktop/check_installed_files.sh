#!/usr/bin/env bash
# The files the program installs, in a tree whose usr/ holds them (an
# install prefix, or an unpacked package): kwtool in bin/, one menu entry
# that desktop-file-validate accepts and that starts kwtool with its icon,
# AppStream metadata that appstreamcli accepts alone and together with the
# entry, the icon as PNG files in the sizes desktops ask for, and the
# documents Debian expects: the copyright file, the compressed changelog and
# the compressed manual page.
#
# usage: check_installed_files.sh ROOT
#        check_installed_files.sh --install BUILD_FOLDER   (installs it into a scratch folder first)
# Exit code 77 (skipped) when the validators are missing.
set -euo pipefail

for tool in desktop-file-validate appstreamcli identify; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

if [ "$1" = --install ]; then
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    cmake --install "$2" --prefix "$scratch/usr" >/dev/null
    root=$scratch
else
    root=$1
fi
usr=$root/usr

[ -x "$usr/bin/kwtool" ] || fail "usr/bin/kwtool is missing"

entries=("$usr"/share/applications/*.desktop)
[ ${#entries[@]} = 1 ] && [ -f "${entries[0]}" ] || fail "not one desktop entry in usr/share/applications"
entry=${entries[0]}
id=$(basename "$entry" .desktop)
echo "desktop entry $id.desktop"
# It prints hints as it prints errors, but fails only on errors: none of
# either may come.
report=$(desktop-file-validate "$entry") || fail "desktop-file-validate rejects $entry: $report"
[ -z "$report" ] || fail "desktop-file-validate says: $report"
key() { sed -n "s/^$1=//p" "$entry"; }
[ "$(key Name)" = '澄岫百度关键字工具' ] || fail "Name is '$(key Name)'"
[ -n "$(key 'Name\[en\]')" ] || fail "there is no English Name"
[ "$(key Exec)" = kwtool ] || fail "Exec is '$(key Exec)'"
[ "$(key Icon)" = "$id" ] || fail "Icon is '$(key Icon)', not $id"
[ "$(key Categories)" = 'Network;' ] || fail "Categories is '$(key Categories)'"
[ "$(key Terminal)" = false ] || fail "Terminal is '$(key Terminal)'"

metainfo=$usr/share/metainfo/$id.metainfo.xml
[ -f "$metainfo" ] || fail "usr/share/metainfo/$id.metainfo.xml is missing"
report=$(appstreamcli validate --pedantic --no-net "$metainfo") || fail "appstreamcli rejects the metadata: $report"
! grep -qE '^ *[EWIP]:' <<<"$report" || fail "appstreamcli says: $report"
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" || fail "the metadata names no licence"
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli rejects the installed tree"
grep -q '<screenshot' "$metainfo" || fail "the metadata shows no screenshot"

for size in 16 24 32 48 64 128 256; do
    icon=$usr/share/icons/hicolor/${size}x$size/apps/$id.png
    [ -f "$icon" ] || fail "no ${size}x$size icon"
    [ "$(identify -format '%m %wx%h' "$icon")" = "PNG ${size}x$size" ] ||
        fail "the ${size}x$size icon is $(identify -format '%m %wx%h' "$icon")"
done
doc=$usr/share/doc/kwtool
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$doc/copyright" ||
    fail "no copyright file in the Debian format"
grep -q '^License: GPL-3.0-or-later' "$doc/copyright" || fail "the copyright file names no GPL-3.0-or-later"
version=$("$usr/bin/kwtool" --version | sed 's/^kwtool //')
[ "$(gzip -dc "$doc/changelog.gz" | head -1)" = "kwtool ($version) unstable; urgency=medium" ] ||
    fail "the changelog does not begin with version $version"
# The page's text, its hyphens unescaped; every option --help lists is in it.
manual=$(gzip -dc "$usr/share/man/man1/kwtool.1.gz" | sed 's/\\-/-/g') || fail "no compressed manual page in man1"
for option in $("$usr/bin/kwtool" --help | grep -oE '^  --[a-z-]+'); do
    grep -qF -- "$option" <<<"$manual" || fail "the manual page does not name $option"
done
grep -q "$version" <<<"$manual" || fail "the manual page is not of version $version"
echo "kwtool, its menu entry, its metadata, its icons and its documents are installed"
