# Sourced by the scripts that drive the real program on an X server of
# their own: the clean-up of what they start, a wait for what the X
# server reports (never a fixed sleep), and an Xvfb with a tray (trayer).
# The sourcing script defines fail.

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Runs a command until it succeeds or the time (in seconds) is up.
wait_for() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@" >/dev/null 2>&1; do
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
}

# An X server on a display number of its own choosing, so that parallel
# runs never collide, and a notification area on it. Without -noreset the
# server resets whenever its last client leaves, and a client that connects
# during the reset (trayer, just after a short-lived xdotool) is refused.
start_x_session_with_tray() {
    mkfifo "$work/displayfd"
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$work/displayfd" 2>"$work/xvfb.log" &
    pids+=($!)
    read -r -t 20 display_number <"$work/displayfd" || fail "Xvfb did not start"
    export DISPLAY=":$display_number"
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY

    trayer --edge top --align right --widthtype pixel --width 120 --heighttype pixel --height 24 \
        --SetDockType true --transparent false --tint 0x404040 >"$work/trayer.log" 2>&1 &
    pids+=($!)
    wait_for 10 xdotool search --name '^panel$' || { cat "$work/trayer.log" >&2; fail "trayer did not show its panel"; }
}
