#!/usr/bin/env bash
# Two Quillory processes behind HAProxy on 127.0.0.1: an example of a rolling restart that
# fails no request.
#
#   balanced_pair.sh start DIR PORT [DATABASE]   both processes, then the load balancer
#   balanced_pair.sh restart DIR                 each process in turn: stopped, started, back in
#   balanced_pair.sh stop DIR
#
# Clients use http://127.0.0.1:PORT. The processes listen on PORT+1 and PORT+2 (plain HTTP on
# loopback; HAProxy is where TLS would end) and HAProxy shows its view of them on
# http://127.0.0.1:PORT+3/stats. DATABASE (default sqlite:DIR/quillory.sqlite3) is shared by
# both. QUILLORY_SERVER names the binary (default: the debug build's, else PATH);
# QUILLORY_SERVE_FLAGS adds flags to each process's serve. DIR keeps each process's pid,
# output, access log and, once it has ended, its exit code (NAME.exit).
#
# HAProxy asks each process's /health/ready every 200 ms and takes it out after two failed
# checks; on SIGTERM a process answers 503 there at once and keeps accepting for
# --stop-grace-seconds (1 here, more than those checks take), so that no request is sent to
# it once it stops accepting. A request that still meets a closed port (a process killed
# outright) is sent to the other process: retries on connection failures, each redispatched.
set -euo pipefail

usage() {
    echo "usage: $0 start DIR PORT [DATABASE] | restart DIR | stop DIR" >&2
    exit 2
}
[[ $# -ge 2 ]] || usage
action=$1
dir=$2
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
server=${QUILLORY_SERVER:-$repo/build/debug/server/quillory-server}
if [[ ! -x $server ]]; then
    server=$(command -v quillory-server) || { echo "quillory-server not found; set QUILLORY_SERVER" >&2; exit 1; }
fi
haproxy=$(command -v haproxy || echo /usr/sbin/haproxy)
grace=1
drain=10
names=(a b)

# Waits (at most $2 tenths of a second) for the command in $3... to succeed.
wait_for() {
    local what=$1 tenths=$2
    shift 2
    for ((i = 0; i < tenths; i++)); do
        if "$@"; then return 0; fi
        sleep 0.1
    done
    echo "$what did not happen in time" >&2
    return 1
}

port_of() { echo $(($(cat "$dir/port") + $1)); }
backend_port() { [[ $1 == a ]] && port_of 1 || port_of 2; }

ready() { curl -fs -o /dev/null "http://127.0.0.1:$(backend_port "$1")/quillory/api/v1/health/ready"; }

# HAProxy's state of a process: UP, DOWN, ... (the status column of its statistics).
balancer_state() {
    curl -fs "http://127.0.0.1:$(port_of 3)/stats;csv" |
        awk -F, -v name="$1" '$1 == "quillory" && $2 == name { print $18 }'
}
in_rotation() { [[ $(balancer_state "$1") == UP ]]; }
out_of_rotation() { [[ $(balancer_state "$1") == DOWN* ]]; }
ended() { [[ -s $dir/$1.exit ]]; }

start_backend() {
    local name=$1
    rm -f "$dir/$name.exit" "$dir/$name.pid"
    # The subshell waits for the process, so that its exit code is kept.
    (
        # shellcheck disable=SC2086 # QUILLORY_SERVE_FLAGS is a list of flags
        "$server" serve --listen "127.0.0.1:$(backend_port "$name")" --plain-http \
            --database "$(cat "$dir/database")" --trusted-proxy 127.0.0.1/32 \
            --stop-grace-seconds "$grace" --drain-seconds "$drain" \
            --access-log "$dir/$name.access.log" ${QUILLORY_SERVE_FLAGS:-} \
            >>"$dir/$name.out" 2>&1 </dev/null &
        echo $! >"$dir/$name.pid"
        code=0
        wait $! || code=$?
        echo "$code" >"$dir/$name.exit"
    ) >/dev/null 2>&1 </dev/null &
    wait_for "process $name answering ready" 300 ready "$name"
}

# Stops a process as an operator would (SIGTERM) and returns its exit code.
stop_backend() {
    local name=$1
    [[ -s $dir/$name.pid ]] && ! ended "$name" || return 0
    kill -TERM "$(cat "$dir/$name.pid")"
    wait_for "process $name ending" $(((drain + 5) * 10)) ended "$name"
    return "$(cat "$dir/$name.exit")"
}

write_config() {
    cat >"$dir/haproxy.cfg" <<CFG
global
    maxconn 4096
    pidfile $dir/haproxy.pid

defaults
    mode http
    timeout connect 1s
    timeout client 60s
    timeout server 60s
    timeout check 1s
    # A connection refused is tried again, on the other process.
    retries 3
    retry-on conn-failure
    option redispatch 1
    # A new server connection for each request: one a process closes as idle is never reused.
    option http-server-close
    option forwardfor

frontend quillory_clients
    bind 127.0.0.1:$(port_of 0)
    default_backend quillory

backend quillory
    balance roundrobin
    option httpchk GET /quillory/api/v1/health/ready
    http-check expect status 200
    default-server check inter 200ms fall 2 rise 2
    server a 127.0.0.1:$(port_of 1)
    server b 127.0.0.1:$(port_of 2)

listen statistics
    bind 127.0.0.1:$(port_of 3)
    stats enable
    stats uri /stats
CFG
    "$haproxy" -c -q -f "$dir/haproxy.cfg"
}

case $action in
start)
    [[ $# -ge 3 ]] || usage
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    echo "$3" >"$dir/port"
    echo "${4:-sqlite:$dir/quillory.sqlite3}" >"$dir/database"
    "$server" migrate --database "$(cat "$dir/database")" --seed-demo-packs >/dev/null
    for name in "${names[@]}"; do start_backend "$name"; done
    write_config
    "$haproxy" -D -f "$dir/haproxy.cfg"
    for name in "${names[@]}"; do wait_for "HAProxy taking in $name" 100 in_rotation "$name"; done
    echo "listening on http://127.0.0.1:$(port_of 0)"
    ;;
restart)
    for name in "${names[@]}"; do
        code=0
        stop_backend "$name" || code=$?
        echo "process $name stopped (exit $code)"
        [[ $code -eq 0 ]] || exit 1
        wait_for "HAProxy taking out $name" 100 out_of_rotation "$name"
        start_backend "$name"
        wait_for "HAProxy taking in $name" 100 in_rotation "$name"
        echo "process $name back"
    done
    ;;
stop)
    for name in "${names[@]}"; do stop_backend "$name" || true; done
    if [[ -s $dir/haproxy.pid ]]; then kill "$(cat "$dir/haproxy.pid")" 2>/dev/null || true; fi
    rm -f "$dir/haproxy.pid"
    ;;
*)
    usage
    ;;
esac
