#!/usr/bin/env bash
# make demo: the program pointed at the offline search engine on this
# machine, so that a full mining run can be watched without a network.
# Builds the ordinary program into build, starts the engine on a fixed local
# port, runs kwtool with --engine and --interval 0 (KW_DEMO_WALL_WAIT sets
# --wall-wait), and stops the engine when the program exits. With
# --engine-only it only builds and runs the engine.
# KW_DEMO_ERA picks the shape of the engine's pages (2008, 2019 or 2026, the
# default); set empty, the engine serves its own GBK pages. In the UTF-8 eras
# the program asks as it asks the real engine today, with ie=utf-8 in the
# address. With KW_DEMO_WALL_AFTER=N the engine puts up its wall after N
# searches, as the real one does when it distrusts a client
# (KW_DEMO_WALL_AS names its shape: page, redirect, redirect-v2,
# bare-redirect, link, 403, 429, 503 or empty; KW_DEMO_WALL_FOR=SECONDS
# lifts it after that long). KW_DEMO_SOURCES gives the program's --sources
# (related, suggest or related,suggest). The demo keeps its settings and its run in
# build/demo, not in the user's folders.
set -euo pipefail
cd "$(dirname "$0")/.."

port=${KW_DEMO_PORT:-47810}
era=${KW_DEMO_ERA-2026}
jobs=${JOBS:-$(nproc)}
build=build
engine_only=false
[ "${1:-}" = "--engine-only" ] && engine_only=true

address="http://127.0.0.1:$port/s?wd="
if [ "$era" = 2019 ] || [ "$era" = 2026 ]; then
    address="http://127.0.0.1:$port/s?ie=utf-8&wd="
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs" --target offline_engine
if ! $engine_only && ! cmake --build "$build" -j "$jobs" --target kwtool; then
    echo "kwtool could not be built in $build; 'scripts/demo.sh --engine-only' runs the engine alone." >&2
    exit 1
fi

engine_options=(--port "$port")
if [ -n "$era" ]; then
    engine_options+=(--era "$era")
fi
if [ -n "${KW_DEMO_WALL_AFTER:-}" ]; then
    engine_options+=(--wall-after "$KW_DEMO_WALL_AFTER" --wall-as "${KW_DEMO_WALL_AS:-page}")
    if [ -n "${KW_DEMO_WALL_FOR:-}" ]; then
        engine_options+=(--wall-for "$KW_DEMO_WALL_FOR")
    fi
fi
exec {engine_output}< <(exec "$build/tools/offline_engine/offline_engine" "${engine_options[@]}")
engine_pid=$!
stop_engine() {
    kill "$engine_pid" 2>/dev/null || true
    wait "$engine_pid" 2>/dev/null || true
}
trap stop_engine EXIT
trap 'exit 130' INT TERM HUP
if ! read -r -t 10 -u "$engine_output" bound_port || [ "$bound_port" != "$port" ]; then
    echo "The offline engine did not start on port $port (is the port in use? KW_DEMO_PORT picks another;" \
        "KW_DEMO_ERA must be 2008, 2019, 2026 or empty, KW_DEMO_WALL_AFTER a number," \
        "KW_DEMO_WALL_AS a shape of the wall, KW_DEMO_WALL_FOR seconds)." >&2
    exit 1
fi

if $engine_only; then
    echo "Offline engine at http://127.0.0.1:$port/s?wd= ; Ctrl-C stops it." >&2
    wait "$engine_pid" || true
else
    echo "Offline engine at $address ; type a seed such as 手机 and press 开始挖掘." >&2
    program_options=(--engine "$address" --interval 0)
    if [ -n "${KW_DEMO_WALL_WAIT:-}" ]; then
        program_options+=(--wall-wait "$KW_DEMO_WALL_WAIT")
    fi
    if [ -n "${KW_DEMO_SOURCES:-}" ]; then
        program_options+=(--sources "$KW_DEMO_SOURCES")
    fi
    # The demo's settings and its kept run stay in the build folder, apart
    # from those of the program used against the real engine.
    XDG_CONFIG_HOME="$PWD/$build/demo/config" XDG_DATA_HOME="$PWD/$build/demo/data" \
        scripts/run-program.sh "$build/kwtool" "${program_options[@]}"
fi
