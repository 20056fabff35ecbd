#!/usr/bin/env bash
# Load benchmark of quillory-server on loopback with wrk, on SQLite and on PostgreSQL, against
# a bare cpp-httplib program (bench/server_bare_http), the raw argon2id rate
# (bench/server_pwhash_rate, in processes), the library route's floor (server_library_floor: its
# query and answer behind a bare cpp-httplib exchange, and without HTTP) and curl fetching the
# same archive from a static file server.
# Each store is measured with this build's service ("new") and an earlier one ("old") in the
# same run and on the same cores, taking turns route by route for ROUNDS (default 4) rounds:
# OLD_SERVER=PATH names its binary, else the script builds quillory-server of commit
# OLD_COMMIT (default c155686, the last on cpp-httplib) from `git archive` in its temp folder.
# Also measured: the service's resident memory with IDLE (default 10000) connections open,
# each after one /health (bench/idle_connections.py).
#
#   bench/server_load.sh [BUILD_DIR]      (default build/srv-release, a Release build)
#
# Saves are measured twice: one account flooding uploads (the same work on both engines: the
# new one's save rate limit is lifted, as the old one had none), and ACCOUNTS (default 100)
# accounts, each request using the next one's token, as many players do.
# ROUTES (comma-separated route names, default all) narrows a run to some of the rows.
# SERVICE_CORES, PG_CORES, LOAD_CORES (wrk), HASH_CORES and HASH_LOAD_CORES (the sign-in row)
# pick the cores. DURATION (default 10s), CONNECTIONS (64) and WRK_THREADS (8) tune the wrk runs. Prints a
# Markdown table of each route's median over the rounds with its spread, then the ratios the
# goals are set in (bench/server_load_table.py); RUNS_OUT=FILE keeps every run.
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
rounds=${ROUNDS:-4}
accounts=${ACCOUNTS:-100}
many_saves="POST /save from $accounts accounts"
all_routes="/health,/me/library,library floor,POST /save,$many_saves,GET /save,/auth/login,download"
IFS=, read -r -a routes <<<"${ROUTES:-$all_routes}"
# The new engine's caps let one address hold the idle connections, and keep them past 20 s;
# its save limit (which the old one did not have) lifted.
new_flags=(--max-connections-per-address 20000 --keep-alive-seconds 120 --save-rate-per-minute 1000000000)
pg_bin=/usr/lib/postgresql/15/bin
cores=$(nproc)
# Sign-ins are compared with the raw hash rate on the same cores: the service and the raw
# program run on hash_cores, wrk on the rest.
hash_count=$((cores > 4 ? cores - 3 : cores))
hash_cores=${HASH_CORES:-0-$((hash_count - 1))}
wrk_cores=${HASH_LOAD_CORES:-$((cores > 4 ? hash_count : 0))-$((cores - 1))}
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

# Every measured run as "ENGINE|ROUTE|REQUESTS/S|P50|P99", in the order taken.
runs=$work/runs.txt
: >"$runs"
declare -A port token

run_wrk() {  # ENGINE ROUTE URL [wrk args...]
    local engine=$1 route=$2 url=$3
    shift 3
    local out=$work/wrk.txt
    taskset -c "${wrk_on:-$load_cores}" \
        wrk -t"$wrk_threads" -c"$connections" -d"$duration" --latency "$@" "$url" >"$out"
    local rps p50 p99
    rps=$(awk '/Requests\/sec/ {print $2}' "$out")
    p50=$(awk '$1 == "50%" {print $2}' "$out")
    p99=$(awk '$1 == "99%" {print $2}' "$out")
    if grep -q "Non-2xx" "$out"; then route="$route ($(awk '/Non-2xx/ {print $NF}' "$out") non-2xx)"; fi
    echo "$engine|$route|$rps|$p50|$p99" >>"$runs"
}

lua_post() {  # FILE BODY TOKEN
    cat >"$1" <<LUA
wrk.method = "POST"
wrk.body = [[$2]]
wrk.headers["Content-Type"] = "application/json"
wrk.headers["Authorization"] = "Bearer $3"
LUA
}

register() {  # BASE_URL USERNAME -> prints the new account's token
    curl -s -X POST "$1/auth/register" -H 'Content-Type: application/json' \
        -d "{\"email\":\"$2@example.com\",\"username\":\"$2\",\"password\":\"correct horse\",\"birthdate\":\"1990-01-01\"}" |
        python3 -c 'import json, sys; print(json.load(sys.stdin)["token"])'
}

lua_post_rotating() {  # FILE BODY TOKENS_FILE: each request takes the next token; threads start apart
    {
        echo "local tokens = {"
        sed 's/.*/  "&",/' "$3"
        cat <<LUA
}
local body = [[$2]]
local threads = 0
function setup(thread)
  thread:set("first", threads)
  threads = threads + 1
end
function init(args)
  at = (first * 37) % #tokens
end
function request()
  at = at % #tokens + 1
  return wrk.format("POST", nil, {["Content-Type"] = "application/json",
    ["Authorization"] = "Bearer " .. tokens[at]}, body)
end
LUA
    } >"$1"
}

save='{"app_slug":"marbleton","save":{"current_level":12,"level":12,"highest_level":14,"completed_level_ids":[1,2,3,4,5,6,7,8,9,10,11],"completed_models":["castle","ship"],"discovered_image_paths":["res://image_packs/default/a.png","res://image_packs/default/b.png"],"saved_gallery_paths":["res://image_packs/default/a.png"],"difficulty":"medium","level_penalty":0,"active_pack_ids":["default"],"showroom_environment":"shelf","updated_at":"2026-12-30T08:00:00"}}'

median_seconds() {  # URL [curl args...]: median of five whole downloads
    local url=$1
    shift
    for _ in 1 2 3 4 5; do curl -s -o /dev/null -w '%{time_total}\n' "$@" "$url"; done | sort -n | sed -n 3p
}

# A 20 MB pack of incompressible bytes, stored (not deflated) like pictures would be.
python3 - "$work/big.zip" <<'PY2'
import os, sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_STORED) as z:
    z.writestr("noise.png", os.urandom(20 * 1024 * 1024))
PY2

pin() {  # PID CORES: a service process and its hashing processes
    local pid
    for pid in "$1" $(pgrep -P "$1"); do taskset -a -p -c "$2" "$pid" >/dev/null; done
}

declare -A pid_of db_of
start_engine() {  # ENGINE SERVER DATABASE_URL [serve flags...]
    local engine=$1 server=$2 db=$3
    shift 3
    local log=$work/service-${engine// /-}.log
    "$server" migrate --database "$db" --seed-demo-packs >/dev/null
    "$server" pack add --database "$db" --slug big-pack --title Big --free --zip "$work/big.zip" >/dev/null
    taskset -c "$service_cores" "$server" serve --listen 127.0.0.1:0 --plain-http --database "$db" \
        --auth-rate-per-minute 1000000000 --access-log "$work/access-${engine// /-}.log" "$@" >"$log" 2>&1 &
    pids+=($!)
    pid_of[$engine]=$!
    db_of[$engine]=$db
    port[$engine]=$(wait_listening "$log")
    pin "${pid_of[$engine]}" "$service_cores"
    local base=http://127.0.0.1:${port[$engine]}/quillory/api/v1 name=${engine// /-}
    token[$engine]=$(register "$base" bench)
    lua_post "$work/save-$name.lua" "$save" "${token[$engine]}"
    # Sign-ups hash like sign-ins: a few at a time keeps the hashing cores busy.
    # A file per account: the lines of parallel writers to one file can run into each other.
    mkdir -p "$work/tokens-$name"
    seq "$accounts" | xargs -P 8 -I{} bash -c "$(declare -f register); register $base player{} >$work/tokens-$name/{}"
    cat "$work/tokens-$name"/* >"$work/tokens-$name.txt"
    lua_post_rotating "$work/saves-$name.lua" "$save" "$work/tokens-$name.txt"
}
lua_post "$work/login.lua" '{"email":"bench@example.com","password":"correct horse","device_id":"bench","device_name":"wrk"}' ""

measure_route() {  # ENGINE ROUTE: one run of one route
    local engine=$1 route=$2
    local base=http://127.0.0.1:${port[$engine]}/quillory/api/v1 auth="Authorization: Bearer ${token[$engine]}"
    case $route in
        /health) run_wrk "$engine" "$route" "$base/health" ;;
        /me/library) run_wrk "$engine" "$route" "$base/me/library" -H "$auth" ;;
        # A bare cpp-httplib exchange plus the route's query, on the same cores and database.
        "library floor")
            local floor_port
            floor_port=$(free_port)
            taskset -c "$service_cores" "$floor" "${db_of[$engine]}" "${token[$engine]}" "$connections" \
                --serve "$floor_port" &
            local floor_pid=$!
            for _ in $(seq 100); do
                if curl -sf -o /dev/null "http://127.0.0.1:$floor_port/library"; then break; fi
                sleep 0.1
            done
            run_wrk "$engine" "$route" "http://127.0.0.1:$floor_port/library"
            kill "$floor_pid"
            wait "$floor_pid" 2>/dev/null || true
            echo "$engine|library query without HTTP|$(taskset -c "$service_cores" "$floor" "${db_of[$engine]}" \
                "${token[$engine]}" "$connections" "${duration%s}")||" >>"$runs"
            ;;
        "POST /save") run_wrk "$engine" "$route" "$base/save" -s "$work/save-${engine// /-}.lua" ;;
        "$many_saves") run_wrk "$engine" "$route" "$base/save" -s "$work/saves-${engine// /-}.lua" ;;
        "GET /save") run_wrk "$engine" "$route" "$base/save?app_slug=marbleton" -H "$auth" ;;
        # Sign-ins are argon2id-bound: one connection per hashing core keeps every one busy.
        /auth/login)
            pin "${pid_of[$engine]}" "$hash_cores"
            connections=$hash_count wrk_threads=2 wrk_on=$wrk_cores run_wrk "$engine" "$route" \
                "$base/auth/login" -s "$work/login.lua"
            pin "${pid_of[$engine]}" "$service_cores"
            ;;
        download)
            echo "$engine|20 MB download, s (median of 5, curl)||$(median_seconds \
                "$base/download/pack?slug=big-pack" -H "$auth")|" >>"$runs"
            ;;
    esac
}

# Each engine writes its own database, and the faster one takes many more saves: on PostgreSQL
# its tables then hold more dead rows and autovacuum works there during the next rows. Both
# databases are vacuumed before every route, so each row starts from the same state.
settle_store() {  # STORE
    [[ $1 == postgresql ]] || return 0
    local db
    for db in bench_old bench_new; do
        as_pg "$pg_bin/psql" -h 127.0.0.1 -p "$pg_port" -U postgres -qc "VACUUM (ANALYZE)" "$db"
    done
    as_pg "$pg_bin/psql" -h 127.0.0.1 -p "$pg_port" -U postgres -qc "CHECKPOINT" postgres
}

# The two engines of one store, both up on the same cores, take turns route by route, round
# after round: on a shared machine both see the same load, and the spread over the rounds
# shows how much it moved. The order of the two alternates by round, so neither is always the
# one that runs on cores still warm (or throttled) from the other's turn.
bench_store() {  # STORE
    local store=$1 round route engine order
    for round in $(seq "$rounds"); do
        order=("$store old" "$store new")
        if ((round % 2 == 0)); then order=("$store new" "$store old"); fi
        for route in "${routes[@]}"; do
            settle_store "$store"
            if [[ $route == /health ]]; then run_wrk "bare $store" /health "http://127.0.0.1:$bare_port/health"; fi
            for engine in "${order[@]}"; do measure_route "$engine" "$route"; done
        done
        if [[ ,${ROUTES:-$all_routes}, == *,/auth/login,* ]]; then
            taskset -c "$hash_cores" "$pwhash" "$hash_count" 5 --processes | sed "s/^/raw $store|argon2id, $hash_count processes|/; s/$/||/" >>"$runs"
        fi
    done
    for engine in "$store old" "$store new"; do
        local before with answered
        read -r before with answered < <(taskset -c "$load_cores" python3 "$repo/bench/idle_connections.py" \
            "${port[$engine]}" "${pid_of[$engine]}" "$idle" 20)
        echo "$engine|resident MiB alone / with $idle connections ($answered answered within 20 s)||$((before / 1024)) / $((with / 1024))|" >>"$runs"
        kill "${pid_of[$engine]}"
        wait "${pid_of[$engine]}" 2>/dev/null || true
    done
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

# The yardstick, up throughout on the service's cores: its /health runs beside the engines'.
mkdir -p "$work/static"
cp "$work/big.zip" "$work/static/"
bare_port=$(free_port)
taskset -c "$service_cores" "$bare" "$bare_port" "$work/static" &
pids+=($!)
sleep 0.5
echo "bare|20 MB static file, s (median of 5, curl)||$(median_seconds "http://127.0.0.1:$bare_port/static/big.zip")|" >>"$runs"

start_engine "sqlite old" "$old_server" "sqlite:$work/bench-old.sqlite3"
start_engine "sqlite new" "$server" "sqlite:$work/bench-new.sqlite3" "${new_flags[@]}"
bench_store sqlite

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
start_engine "postgresql old" "$old_server" "postgresql://postgres@127.0.0.1:$pg_port/bench_old" --db-connections 64
start_engine "postgresql new" "$server" "postgresql://postgres@127.0.0.1:$pg_port/bench_new" \
    --db-connections 64 "${new_flags[@]}"
bench_store postgresql

cp "$runs" "${RUNS_OUT:-/dev/null}" 2>/dev/null || true
python3 "$repo/bench/server_load_table.py" "$runs"
