#!/usr/bin/env bash
# Load benchmark of quillory-server on loopback with wrk, on SQLite and on PostgreSQL, against
# a bare cpp-httplib program (bench/server_bare_http), the raw argon2id rate
# (bench/server_pwhash_rate, in threads and in processes), the library route's query and answer
# without HTTP (server_library_floor) and curl fetching the same archive from a static file server.
# Each store is measured with this build's service ("new") and an earlier one ("old") in the
# same run and on the same cores: OLD_SERVER=PATH names its binary, else the script builds
# quillory-server of commit OLD_COMMIT (default c155686, the last on cpp-httplib) from
# `git archive` in its temp folder. Also measured: the service's resident memory with IDLE
# (default 10000) connections open, each after one /health (bench/idle_connections.py).
#
#   bench/server_load.sh [BUILD_DIR]      (default build/srv-release, a Release build)
#
# DURATION (default 10s), CONNECTIONS (64) and WRK_THREADS (8) tune the wrk runs. Prints a
# Markdown table of requests/s and latency percentiles, then the ratios the goals are set in.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$repo/build/srv-release}" && pwd)
server=$build/server/quillory-server
bare=$build/bench/server_bare_http
pwhash=$build/bench/server_pwhash_rate
floor=$build/server/server_library_floor
duration=${DURATION:-10s}
connections=${CONNECTIONS:-64}
wrk_threads=${WRK_THREADS:-8}
idle=${IDLE:-10000}
# The new engine's caps let one address hold the idle connections, and keep them past 20 s.
new_flags=(--max-connections-per-address 20000 --keep-alive-seconds 120)
pg_bin=/usr/lib/postgresql/15/bin
cores=$(nproc)
# Sign-ins are compared with the raw hash rate on the same cores: the service and the raw
# program run on hash_cores, wrk on the rest.
hash_count=$((cores > 4 ? cores - 3 : cores))
hash_cores=0-$((hash_count - 1))
wrk_cores=$((cores > 4 ? hash_count : 0))-$((cores - 1))
# The other routes: the service and the bare program on the same cores, PostgreSQL's server on
# cores of its own (as on its own machine in a deployment) and wrk on the rest. With fewer than
# 12 cores everything shares them all.
if ((cores >= 12)); then
    service_cores=${SERVICE_CORES:-0-5}
    pg_cores=${PG_CORES:-6-9}
    load_cores=${LOAD_CORES:-10-$((cores - 1))}
else
    service_cores=0-$((cores - 1)) pg_cores=0-$((cores - 1)) load_cores=0-$((cores - 1))
fi

work=$(mktemp -d /tmp/quillory-bench-XXXXXX)
chmod 755 "$work"
pids=()
pg_data=
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    if [[ -n $pg_data ]]; then as_pg "$pg_bin/pg_ctl" -D "$pg_data" -m immediate stop >/dev/null 2>&1 || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

as_pg() { if [[ $(id -u) -eq 0 ]]; then runuser -u postgres -- "$@"; else "$@"; fi; }
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
wait_listening() {  # LOG -> prints the port
    for _ in $(seq 300); do
        if grep -q "listening on" "$1" 2>/dev/null; then
            sed -n 's/.*listening on http:\/\/127.0.0.1:\([0-9]*\).*/\1/p' "$1" | head -n 1
            return
        fi
        sleep 0.1
    done
    echo "service did not start: $(cat "$1")" >&2
    exit 1
}

results=$work/results.md
echo "| engine | route | requests/s | p50 | p99 |" >"$results"
echo "|---|---|---:|---:|---:|" >>"$results"
declare -A rate

run_wrk() {  # ENGINE NAME URL [wrk args...]
    local engine=$1 name=$2 url=$3 key=$2
    shift 3
    local out=$work/wrk-$engine-${name//[^a-z]/_}.txt
    taskset -c "${wrk_on:-$load_cores}" \
        wrk -t"$wrk_threads" -c"$connections" -d"$duration" --latency "$@" "$url" >"$out"
    local rps p50 p99
    rps=$(awk '/Requests\/sec/ {print $2}' "$out")
    p50=$(awk '$1 == "50%" {print $2}' "$out")
    p99=$(awk '$1 == "99%" {print $2}' "$out")
    if grep -q "Non-2xx" "$out"; then name="$name ($(awk '/Non-2xx/ {print $NF}' "$out") non-2xx)"; fi
    rate[$engine:$key]=$rps
    echo "| $engine | $name | $rps | $p50 | $p99 |" >>"$results"
}

lua_post() {  # FILE BODY TOKEN
    cat >"$1" <<LUA
wrk.method = "POST"
wrk.body = [[$2]]
wrk.headers["Content-Type"] = "application/json"
wrk.headers["Authorization"] = "Bearer $3"
LUA
}

median_seconds() {  # URL [curl args...]: median of five whole downloads
    local url=$1
    shift
    for _ in 1 2 3 4 5; do curl -s -o /dev/null -w '%{time_total}\n' "$@" "$url"; done | sort -n | sed -n 3p
}

# A 20 MB pack of incompressible bytes, stored (not deflated) like pictures would be.
python3 - "$work/big.zip" <<'PY'
import os, sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_STORED) as z:
    z.writestr("noise.png", os.urandom(20 * 1024 * 1024))
PY

pin_service() {  # CORES: the newest service process and its hashing processes
    local pid
    for pid in "${pids[-1]}" $(pgrep -P "${pids[-1]}"); do taskset -a -p -c "$1" "$pid" >/dev/null; done
}

bench_engine() {  # ENGINE SERVER DATABASE_URL [serve flags...]
    local engine=$1 server=$2 db=$3
    shift 3
    local log=$work/service-${engine// /-}.log
    "$server" migrate --database "$db" --seed-demo-packs >/dev/null
    "$server" pack add --database "$db" --slug big-pack --title Big --free --zip "$work/big.zip" >/dev/null
    "$server" serve --listen 127.0.0.1:0 --plain-http --database "$db" \
        --auth-rate-per-minute 1000000000 --save-rate-per-minute 1000000000 --access-log "$work/access-${engine// /-}.log" "$@" >"$log" 2>&1 &
    pids+=($!)
    local port
    port=$(wait_listening "$log")
    pin_service "$service_cores"
    local base=http://127.0.0.1:$port/quillory/api/v1
    local token
    token=$(curl -s -X POST "$base/auth/register" -H 'Content-Type: application/json' \
        -d '{"email":"bench@example.com","username":"bench","password":"correct horse","birthdate":"1990-01-01"}' |
        python3 -c 'import json, sys; print(json.load(sys.stdin)["token"])')
    local save='{"app_slug":"marbleton","save":{"current_level":12,"level":12,"highest_level":14,"completed_level_ids":[1,2,3,4,5,6,7,8,9,10,11],"completed_models":["castle","ship"],"discovered_image_paths":["res://image_packs/default/a.png","res://image_packs/default/b.png"],"saved_gallery_paths":["res://image_packs/default/a.png"],"difficulty":"medium","level_penalty":0,"active_pack_ids":["default"],"showroom_environment":"shelf","updated_at":"2026-12-30T08:00:00"}}'
    lua_post "$work/save.lua" "$save" "$token"
    lua_post "$work/login.lua" '{"email":"bench@example.com","password":"correct horse","device_id":"bench","device_name":"wrk"}' ""

    run_wrk "$engine" /health "$base/health"
    run_wrk "$engine" /me/library "$base/me/library" -H "Authorization: Bearer $token"
    rate[$engine:floor]=$(taskset -c "$service_cores" "$floor" "$db" "$token" "$connections" "${duration%s}")
    echo "| $engine | library query and answer without HTTP, $connections threads | ${rate[$engine:floor]} | | |" >>"$results"
    run_wrk "$engine" "POST /save" "$base/save" -s "$work/save.lua"
    run_wrk "$engine" "GET /save" "$base/save?app_slug=marbleton" -H "Authorization: Bearer $token"
    # Sign-ins are argon2id-bound: one connection per hashing core keeps every one busy. The raw
    # rate is measured right before, on the same cores.
    rate[raw:$engine]=$(taskset -c "$hash_cores" "$pwhash" "$hash_count" 5)
    echo "| raw | crypto_pwhash argon2id 19 MiB × 2, $hash_count threads on cores $hash_cores | ${rate[raw:$engine]} | | |" >>"$results"
    rate[rawp:$engine]=$(taskset -c "$hash_cores" "$pwhash" "$hash_count" 5 --processes)
    echo "| raw | the same, $hash_count processes on cores $hash_cores | ${rate[rawp:$engine]} | | |" >>"$results"
    pin_service "$hash_cores"
    connections=$hash_count wrk_threads=2 wrk_on=$wrk_cores run_wrk "$engine" /auth/login "$base/auth/login" \
        -s "$work/login.lua"
    pin_service "$service_cores"
    rate[$engine:download]=$(median_seconds "$base/download/pack?slug=big-pack" -H "Authorization: Bearer $token")
    echo "| $engine | 20 MB pack download (median of 5, curl) | | ${rate[$engine:download]} s | |" >>"$results"
    local before with answered
    read -r before with answered < <(taskset -c "$load_cores" python3 "$repo/bench/idle_connections.py" \
        "$port" "${pids[-1]}" "$idle" 20)
    rate[$engine:idle_kib]=$with
    echo "| $engine | resident memory alone / with $idle connections open ($answered of them answered within 20 s) | | $((before / 1024)) MiB / $((with / 1024)) MiB | |" >>"$results"
    kill "${pids[-1]}"
    wait "${pids[-1]}" 2>/dev/null || true
    unset 'pids[-1]'
}

if [[ -n ${OLD_SERVER:-} ]]; then
    old_server=$OLD_SERVER
else
    mkdir -p "$work/old-src"
    git -C "$repo" archive "${OLD_COMMIT:-c155686}" | tar -x -C "$work/old-src"
    cmake -S "$work/old-src" -B "$work/old-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DMARBLETON_BUILD_TESTS=OFF -DMARBLETON_BUILD_BENCH=OFF >/dev/null
    ninja -C "$work/old-build" quillory-server >/dev/null
    old_server=$work/old-build/server/quillory-server
fi

# The yardsticks.
mkdir -p "$work/static"
cp "$work/big.zip" "$work/static/"
bare_port=$(free_port)
taskset -c "$service_cores" "$bare" "$bare_port" "$work/static" &
pids+=($!)
sleep 0.5
run_wrk bare /health "http://127.0.0.1:$bare_port/health"
rate[bare:download]=$(median_seconds "http://127.0.0.1:$bare_port/static/big.zip")
echo "| bare | 20 MB static file (median of 5, curl) | | ${rate[bare:download]} s | |" >>"$results"

bench_engine "sqlite new" "$server" "sqlite:$work/bench-new.sqlite3" "${new_flags[@]}"
bench_engine "sqlite old" "$old_server" "sqlite:$work/bench-old.sqlite3"

pg_data=$work/pg
pg_port=$(free_port)
if [[ $(id -u) -eq 0 ]]; then chown postgres "$work"; fi
as_pg "$pg_bin/initdb" -D "$pg_data" -U postgres --auth=trust -E UTF8 >/dev/null
as_pg taskset -c "$pg_cores" "$pg_bin/pg_ctl" -D "$pg_data" -l "$work/pg.log" -w -o \
    "-p $pg_port -k $work -c listen_addresses=127.0.0.1 -c max_connections=200 -c synchronous_commit=off -c shared_buffers=256MB" \
    start >/dev/null
for db in bench_new bench_old; do
    as_pg "$pg_bin/psql" -h 127.0.0.1 -p "$pg_port" -U postgres -qc "CREATE DATABASE $db" postgres
done
bench_engine "postgresql new" "$server" "postgresql://postgres@127.0.0.1:$pg_port/bench_new" \
    --db-connections 64 "${new_flags[@]}"
bench_engine "postgresql old" "$old_server" "postgresql://postgres@127.0.0.1:$pg_port/bench_old" \
    --db-connections 64

cat "$results"
echo
ratio() { python3 -c "import sys; print(f'{float(sys.argv[1]) / float(sys.argv[2]):.2f}')" "$1" "$2"; }
for store in sqlite postgresql; do
    for version in new old; do
        engine="$store $version"
        echo "$engine: bare/health $(ratio "${rate[bare:/health]}" "${rate[$engine:/health]}")x," \
            "bare/library $(ratio "${rate[bare:/health]}" "${rate[$engine:/me/library]}")x," \
            "library floor/library $(ratio "${rate[$engine:floor]}" "${rate[$engine:/me/library]}")x," \
            "login/raw argon2id threads $(ratio "${rate[$engine:/auth/login]}" "${rate[raw:$engine]}")," \
            "login/raw argon2id processes $(ratio "${rate[$engine:/auth/login]}" "${rate[rawp:$engine]}")," \
            "download/static $(ratio "${rate[$engine:download]}" "${rate[bare:download]}")x"
    done
    echo "$store new/old:" \
        "/health $(ratio "${rate[$store new:/health]}" "${rate[$store old:/health]}")," \
        "/me/library $(ratio "${rate[$store new:/me/library]}" "${rate[$store old:/me/library]}")," \
        "POST /save $(ratio "${rate[$store new:POST /save]}" "${rate[$store old:POST /save]}")," \
        "GET /save $(ratio "${rate[$store new:GET /save]}" "${rate[$store old:GET /save]}")," \
        "/auth/login $(ratio "${rate[$store new:/auth/login]}" "${rate[$store old:/auth/login]}")," \
        "download time $(ratio "${rate[$store new:download]}" "${rate[$store old:download]}")"
done
