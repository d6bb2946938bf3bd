#!/usr/bin/env bash
# bench/server.sh — the community server's figures, side by side on SQLite and on
# PostgreSQL: requests a second and p50/p99 latency with wrk at 64 connections for a
# leaderboard read (50 players) and for a run submission (each one a different run of the
# whole shipped game, verified by the server), beside a static file of the same bytes as
# the leaderboard served by the same server (the floor: HTTP alone); and whole-game
# verifications a second, one core and every core given. Figures only.
#
#   bench/server.sh [BUILD_DIR]        (default: build)
#
# The server (and PostgreSQL) run on the CPUs of QUILL_SERVER_CPUS (default 0,1: two
# cores, as the goals are stated), wrk on QUILL_CLIENT_CPUS (default 2,3). Each figure is
# the median of QUILL_BENCH_ROUNDS rounds (default 3) of QUILL_BENCH_SECONDS (default 5).
set -euo pipefail
case ${1:-} in -*) echo "usage: bench/server.sh [BUILD_DIR]" >&2; exit 2 ;; esac
cd "$(dirname "$0")/.."
root=$(pwd)
source tools/ensure-packages.sh
ensure_packages wrk libcpp-httplib-dev nlohmann-json3-dev libsqlite3-dev libpq-dev postgresql
build=${1:-build}
case $build in /*) ;; *) build=$root/$build ;; esac
server_cpus=${QUILL_SERVER_CPUS:-0,1}
client_cpus=${QUILL_CLIENT_CPUS:-2,3}
rounds=${QUILL_BENCH_ROUNDS:-3}
seconds=${QUILL_BENCH_SECONDS:-5}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILL_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j2 --target quillibrant-server quill-run-variants quill_bench_verify >/dev/null

tmp=$(mktemp -d "$build/bench-server.XXXXXX")  # (on the build's disk: commits are synced there)
server_pid=""
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
    tests/server/postgres.sh stop "$tmp/pg" >/dev/null 2>&1 || true
    rm -rf "$tmp"
}
trap cleanup EXIT

echo "Quillibrant server, $(date -u '+%Y-%m-%d %H:%M UTC'), server on CPUs $server_cpus, wrk on CPUs $client_cpus" \
     "of $(nproc), $(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -n1)"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg) (the machine is shared: figures are medians of $rounds rounds)"
echo

taskset -c "$server_cpus" "$build/bench/quill_bench_verify" 2
echo

# The runs: the shipped whole-game recording's run link, as quillibrant-check makes it, and
# many more of the same game told apart by their start-up clock (tests/support/RunVariants.h).
if [ -x "$build/quillibrant-check" ]; then
    [ "$("$build/quillibrant-check" --run-link examples/whole-game.rec)" = "$("$build/tests/server/quill-run-variants" 1)" ] ||
        echo "(note: the variants' first run is not quillibrant-check's run link of examples/whole-game.rec)"
fi
taskset -c "$client_cpus" "$build/tests/server/quill-run-variants" 60 0 0 >"$tmp/seed-runs"
for r in $(seq "$rounds"); do  # every round of submissions sends runs no round sent before
    taskset -c "$client_cpus" "$build/tests/server/quill-run-variants" $((2500 * seconds)) 0 $((100000 * r)) >"$tmp/runs-$r"
done

cat >"$tmp/submit.lua" <<'EOF'
-- Each wrk thread sends its own share of the runs, each run once.
local threads = {}
function setup(thread)
  thread:set("id", #threads)
  table.insert(threads, thread)
end
function init(args)
  links, sent, other = {}, 0, 0
  local n = 0
  for line in io.lines(args[1]) do
    if n % tonumber(args[2]) == id then links[#links + 1] = line end
    n = n + 1
  end
  body = '{"player":"' .. args[3] .. '","secret":"' .. args[4] .. '","run":"'
end
function request()
  sent = sent + 1
  return wrk.format("POST", "/api/v1/levels/shipped/runs", {["Content-Type"] = "application/json"},
                    body .. links[(sent - 1) % #links + 1] .. '"}')
end
function response(status)
  if status ~= 201 then other = other + 1 end
end
function done()
  local s, o, n = 0, 0, 0
  for _, t in ipairs(threads) do
    s = s + t:get("sent"); o = o + t:get("other"); n = n + #t:get("links")
  end
  io.write(string.format("requests %d, not 201 %d, runs in hand %d\n", s, o, n))
end
EOF

# One wrk round: "REQUESTS_A_SECOND P50_MS P99_MS" (and the Lua script's line on stderr).
wrk_round() {
    local out
    out=$(taskset -c "$client_cpus" wrk -t2 -c64 -d"${seconds}s" --latency "$@")
    printf '%s\n' "$out" | grep -E '^requests|Non-2xx|Socket errors' >&2 || true
    local rps p50 p99
    rps=$(printf '%s\n' "$out" | sed -n 's/^Requests\/sec: *\([0-9.]*\).*/\1/p')
    p50=$(printf '%s\n' "$out" | awk '$1 == "50%" { print $2 }')
    p99=$(printf '%s\n' "$out" | awk '$1 == "99%" { print $2 }')
    printf '%s %s %s\n' "$rps" "$(to_ms "$p50")" "$(to_ms "$p99")"
}
to_ms() {  # wrk writes 812.00us, 1.23ms, 1.02s
    awk -v t="$1" 'BEGIN { v = t + 0; if (t ~ /us$/) v /= 1000; else if (t ~ /[^m]s$/) v *= 1000; printf "%.2f", v }'
}
# The median of the rounds, field by field.
median_of() {
    awk '{ for (i = 1; i <= NF; ++i) v[i, NR] = $i } END {
        for (i = 1; i <= 3; ++i) { n = 0; for (r = 1; r <= NR; ++r) a[++n] = v[i, r]
            for (x = 1; x <= n; ++x) for (y = x + 1; y <= n; ++y) if (a[y] + 0 < a[x] + 0) { t = a[x]; a[x] = a[y]; a[y] = t }
            printf "%s%s", a[int((n + 1) / 2)], (i < 3 ? " " : "\n") } }'
}

start_server() {
    mkdir -p "$tmp/page"
    taskset -c "$server_cpus" "$build/quillibrant-server" --port 0 --page "$tmp/page" --threads 160 --waiting 64 \
        --reads-per-second 0 --writes-per-minute 0 --runs-per-minute 0 "$@" >"$tmp/server.out" 2>"$tmp/server.log" &
    server_pid=$!
    for _ in $(seq 100); do grep -q serving "$tmp/server.out" 2>/dev/null && break; sleep 0.1; done
    port=$(sed -n 's/.*127\.0\.0\.1:\([0-9]*\)\/.*/\1/p' "$tmp/server.out")
    [ -n "$port" ] || { echo "the server did not start:"; cat "$tmp/server.log"; exit 1; }
    base="http://127.0.0.1:$port"
}
stop_server() {
    kill "$server_pid"
    wait "$server_pid" || true
    server_pid=""
}
post() { python3 -c 'import http.client, json, sys
c = http.client.HTTPConnection("127.0.0.1", int(sys.argv[1])); c.request("POST", sys.argv[2], sys.argv[3])
r = c.getresponse(); print(r.read().decode())' "$port" "$1" "$2"; }

results="$tmp/results"
: >"$results"
bench_store() {  # NAME, then the server's store options
    local name=$1
    shift
    start_server "$@"
    # A leaderboard of 50 players, and the player who sends the runs.
    local i=0
    while IFS= read -r link && [ $i -lt 50 ]; do
        secret=$(post /api/v1/players "{\"name\":\"racer$i\"}" | sed 's/.*"secret":"\([^"]*\)".*/\1/')
        post /api/v1/levels/shipped/runs "{\"player\":\"racer$i\",\"secret\":\"$secret\",\"run\":\"$link\"}" >/dev/null
        i=$((i + 1))
    done <"$tmp/seed-runs"
    secret=$(post /api/v1/players '{"name":"sender"}' | sed 's/.*"secret":"\([^"]*\)".*/\1/')
    python3 -c 'import http.client, sys
c = http.client.HTTPConnection("127.0.0.1", int(sys.argv[1])); c.request("GET", "/api/v1/levels/shipped/runs")
open(sys.argv[2], "wb").write(c.getresponse().read())' "$port" "$tmp/page/board.json"
    local bytes
    bytes=$(wc -c <"$tmp/page/board.json")
    for what in read floor fresh submit; do
        if [ "$what" = fresh ]; then  # the same store, every answer read from it again
            stop_server
            start_server --cache-seconds 0 "$@"
        fi
        : >"$tmp/rounds"
        for r in $(seq "$rounds"); do
            case $what in
            read | fresh) wrk_round "$base/api/v1/levels/shipped/runs" >>"$tmp/rounds" ;;
            floor) wrk_round "$base/board.json" >>"$tmp/rounds" ;;
            submit) wrk_round -s "$tmp/submit.lua" "$base" -- "$tmp/runs-$r" 2 sender "$secret" >>"$tmp/rounds" ;;
            esac
        done
        printf '%s %s %s\n' "$name" "$what" "$(median_of <"$tmp/rounds")" >>"$results"
    done
    stop_server
    echo "$name: a leaderboard answer and the static file are $bytes bytes"
}

echo "wrk -t2 -c64 -d${seconds}s, $rounds rounds each (the server: --threads 160 --waiting 64, a verifier a core, rate limits off;"
echo "its reads' answers kept a second unless said)"
bench_store SQLite --data "$tmp/data-SQLite"
if taskset -c "$server_cpus" tests/server/postgres.sh start "$tmp/pg" >/dev/null; then
    bench_store PostgreSQL --database "$(cat "$tmp/pg/url")"
else
    echo "PostgreSQL: not measured (its server did not start)"
fi
echo
echo "                                     requests/s      p50 ms      p99 ms"
while read -r store what rps p50 p99; do
    case $what in
    read) label="leaderboard read ($store)" ;;
    fresh) label="  the same, --cache-seconds 0" ;;
    floor) label="static file, the floor ($store)" ;;
    submit) label="run submission, verified ($store)" ;;
    esac
    printf '  %-34s %10s %11s %11s\n' "$label" "$rps" "$p50" "$p99"
    case $what in
    read) printf 'figure|leaderboard read, %s: req/s, p99|%s req/s, p99 %s ms|>= 5000 req/s, p99 <= 20 ms\n' \
              "$store" "$rps" "$p99" ;;
    fresh) printf 'figure|leaderboard read, %s, no answer kept: req/s, p99|%s req/s, p99 %s ms|>= 5000 req/s, p99 <= 20 ms\n' \
              "$store" "$rps" "$p99" ;;
    submit) printf 'figure|run submission (verified), %s: req/s, p99|%s req/s, p99 %s ms|(1000/s: 500 a core)\n' \
              "$store" "$rps" "$p99" ;;
    esac
done <"$results"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
