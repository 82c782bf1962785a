#!/usr/bin/env bash
# kwtool answers --help and --version in a terminal without a display, and a
# bad value gets a message on standard error and exit status 2, no window.
set -u
kwtool=${1:?usage: command_line_in_a_terminal.sh PATH-TO-kwtool}
version=${2:?and the version}
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

out=$("$kwtool" --version) || { echo "--version failed"; exit 1; }
[ "$out" = "kwtool $version" ] || { echo "--version said '$out'"; exit 1; }
out=$("$kwtool" --help) || { echo "--help failed"; exit 1; }
for option in --engine --interval --wall-wait --help --version; do
    [[ "$out" == *"$option"* ]] || { echo "--help does not name $option"; exit 1; }
done
for bad in '--interval abc' '--wall-wait -1' '--engine nowhere' '--nonsense'; do
    # shellcheck disable=SC2086 # the option and its value are two words
    err=$("$kwtool" $bad 2>&1 >/dev/null)
    status=$?
    [ "$status" -eq 2 ] || { echo "$bad: exit status $status, not 2"; exit 1; }
    [[ "$err" == kwtool:* ]] || { echo "$bad: no message on standard error"; exit 1; }
done
echo "kwtool answers its command line in a terminal"
