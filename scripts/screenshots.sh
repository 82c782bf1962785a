#!/usr/bin/env bash
# make screenshots: the pictures in docs/ that the README shows, taken of the
# real program on an X server of its own (Xvfb, with a tray) against the
# offline search engine, so that they need no network and come out the same
# alike each time: MainWindow during a run for 手机 that requires 手机, and,
# once that run is paused, FilterWindow listing its keywords without 二手.
# Builds into build, as make demo does.
set -euo pipefail
cd "$(dirname "$0")/.."

port=${KW_DEMO_PORT:-47810}
jobs=${JOBS:-$(nproc)}
build=build
docs=docs

fail() {
    echo "screenshots: $*" >&2
    # What the screen showed, to see why.
    if $own_display && import -window root "$build/screenshots-failure.png" 2>/dev/null; then
        echo "screenshots: the screen at that moment is in $build/screenshots-failure.png" >&2
    fi
    exit 1
}

own_display=false
for tool in Xvfb trayer xdotool xwininfo import convert; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (make deps installs it)"
done

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs" --target kwtool offline_engine kwtool_layout_probe

source tests/display/x_session.sh
start_x_session_with_tray
own_display=true

# Each search takes a while, as it does on the network, so that the run is
# still going when it is taken.
exec {engine_output}< <(exec "$build/tools/offline_engine/offline_engine" --port "$port" --era 2026 --latency-ms 120)
pids+=($!)
read -r -t 10 -u "$engine_output" bound_port && [ "$bound_port" = "$port" ] ||
    fail "the offline engine did not start on port $port (KW_DEMO_PORT picks another)"

layout=$("$build/tests/display/kwtool_layout_probe")
(cd "$work" && XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" exec "$OLDPWD/$build/kwtool" --engine "http://127.0.0.1:$port/s?ie=utf-8&wd=" --interval 0) \
    >"$work/kwtool.log" 2>&1 &
pids+=($!)

window_named() { xdotool search --onlyvisible --name "^$1\$" | head -1; }
main_title='澄岫百度关键字工具1.0'
wait_for 10 window_named "$main_title" || fail "MainWindow did not appear"
main=$(window_named "$main_title")

origin() { # window -> "x y" of its upper-left corner on the screen
    xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x, y}'
}
read -r main_x main_y <<<"$(origin "$main")"
control() { # name -> "left top width height" within MainWindow
    awk -v name="$1" '$1 == name {print $2, $3, $4, $5}' <<<"$layout"
}
click() {
    local left top width height
    read -r left top width height <<<"$(control "$1")"
    xdotool mousemove $((main_x + left + width / 2)) $((main_y + top + height / 2)) click 1
}
type_into() {
    click "$1"
    xdotool type --delay 40 "$2"
}

# The same painted picture twice in a row: whatever was going on has come to
# rest (a window not painted yet shows one plain colour).
settled() { # window file
    import -window "$1" "$work/before.png" && sleep 0.3 && import -window "$1" "$2" &&
        [ "$(compare -metric AE "$work/before.png" "$2" null: 2>&1)" = 0 ] &&
        [ "$(convert "$2" -format '%[fx:standard_deviation > 0.01]' info:)" = 1 ]
}
# The last lines of the result box show text: it is full, and scrolls on.
results_full() {
    local left top width height
    read -r left top width height <<<"$(control results)"
    import -window "$main" -crop "$((width - 24))x30+$((left + 4))+$((top + height - 60))" "$work/bottom.png" &&
        [ "$(convert "$work/bottom.png" -format '%[fx:standard_deviation > 0.02]' info:)" = 1 ]
}
small_png() { # source target
    convert "$1" -strip -colors 256 "PNG8:$2"
}

type_into seed '手机'
type_into required '手机'
click start
wait_for 60 results_full || fail "the run did not fill the result box"
import -window "$main" "$work/main-window.png"

click pause
wait_for 30 settled "$main" "$work/paused.png" || fail "the run did not pause"
type_into exclude '二手'
click filter
filter_title='过滤窗口'
wait_for 10 window_named "$filter_title" || fail "a click on 过滤 opened no FilterWindow"
filter=$(window_named "$filter_title")
wait_for 30 settled "$filter" "$work/filter-window.png" || fail "FilterWindow did not come to rest"

mkdir -p "$docs"
small_png "$work/main-window.png" "$docs/main-window.png"
small_png "$work/filter-window.png" "$docs/filter-window.png"
ls -l "$docs"/main-window.png "$docs"/filter-window.png
