#!/usr/bin/env bash
# The engine program as make demo uses it: it prints its port, serves a
# result page with a related-searches block, and ends cleanly on SIGTERM;
# with --era it serves that era's page and sets its cookie, with
# --wall-after it puts up its wall in the shape --wall-as names, and a value
# it does not know is a usage error.
set -euo pipefail
engine=${1:?usage: offline_engine_smoke.sh PATH-TO-offline_engine}

pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null || true' EXIT

# start_engine ARGS...: starts the engine, sets pid and port.
start_engine() {
    exec {output}< <(exec "$engine" --port 0 --graph-size 100 "$@")
    pid=$!
    read -r -t 10 -u "$output" port
    [[ "$port" =~ ^[0-9]+$ ]] || { echo "no port printed: '$port'"; exit 1; }
}

stop_engine() {
    kill -TERM "$pid"
    wait "$pid"
    pid=
}

# fetch PATH-AND-QUERY: the whole response, NUL bytes dropped.
fetch() {
    exec {connection}<>"/dev/tcp/127.0.0.1/$port"
    printf 'GET %s HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' "$1" >&"$connection"
    timeout 10 cat <&"$connection" | tr -d '\0'
    exec {connection}<&-
}

start_engine
response=$(fetch '/s?wd=abc')
[[ "$response" == "HTTP/1.1 200 OK"* ]] || { echo "unexpected response: ${response:0:200}"; exit 1; }
[[ "$response" == *'<div id="rs">'*'</a></td>'* ]] || { echo "no related-searches block"; exit 1; }
stop_engine
echo "engine on port $port served a result page and stopped"

start_engine --era 2026 --wall-after 1 --wall-as redirect
response=$(fetch '/s?wd=%E6%89%8B%E6%9C%BA')
[[ "$response" == *$'\r\nContent-Type: text/html;charset=utf-8\r\n'* ]] || { echo "no UTF-8 header: ${response:0:300}"; exit 1; }
[[ "$response" == *$'\r\nSet-Cookie: BAIDUID='*$':FG=1; max-age=31536000; path=/\r\n'* ]] || { echo "no cookie"; exit 1; }
[[ "$response" == *'<div id="rs_new"'*'<!--s-data:'*'rs-link_'* ]] || { echo "no 2026 block"; exit 1; }
response=$(fetch '/s?wd=%E6%89%8B%E6%9C%BA')
location="Location: http://127.0.0.1:$port/static/captcha/tuxing.html?&ak="
[[ "$response" == "HTTP/1.1 302 Found"*$'\r\n'"$location"* ]] || { echo "no verification redirect: ${response:0:300}"; exit 1; }
response=$(fetch '/static/captcha/tuxing.html?&ak=0')
[[ "$response" == *'<title>百度安全验证</title>'* ]] || { echo "no verification page: ${response:0:300}"; exit 1; }
stop_engine
echo "engine on port $port served a 2026 page with its cookie, then verification"

start_engine --era 2026 --wall-after 0 --wall-as 429 --wall-for 90
response=$(fetch '/s?wd=%E6%89%8B%E6%9C%BA')
[[ "$response" == "HTTP/1.1 429 Too Many Requests"*$'\r\nRetry-After: 90\r\n'* ]] || { echo "no 429: ${response:0:300}"; exit 1; }
stop_engine
echo "engine on port $port answered 429 with its Retry-After"

for wrong in '--era 2010' '--wall-as captcha' '--wall-after -1' '--wall-for x'; do
    status=0
    # shellcheck disable=SC2086 # the option and its value are two words
    "$engine" $wrong >/dev/null 2>&1 || status=$?
    [ "$status" -eq 2 ] || { echo "$wrong: exit status $status, not 2"; exit 1; }
done
trap - EXIT
echo "unknown values are usage errors"
