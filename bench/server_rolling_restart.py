#!/usr/bin/env python3
"""A rolling restart under load: two quillory-server processes behind HAProxy on 127.0.0.1
(server/scripts/balanced_pair.sh) on one throw-away PostgreSQL server (or SQLite with
STORE=sqlite), and PLAYERS (default 200) simulated players, each on its own keep-alive
connection to the load balancer, reading its library and uploading a save by turns with
THINK seconds (default 0.5) between requests. After BEFORE seconds (default 10) of steady load
both processes are restarted one after the other (balanced_pair.sh restart: SIGTERM, drain,
start, back in rotation), then AFTER seconds (default 5) more. Prints a Markdown table of
requests, failures and latency percentiles before, during and after the restart.

    bench/server_rolling_restart.py [path/to/quillory-server]   (default build/release/server/quillory-server)
"""
import http.client
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

BASE = "/quillory/api/v1"
REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PAIR = os.path.join(REPO, "server", "scripts", "balanced_pair.sh")
PG_BIN = "/usr/lib/postgresql/15/bin"


def free_port_run(count=4):
    for first in range(24000, 30000, 10):
        try:
            sockets = []
            for port in range(first, first + count):
                s = socket.socket()
                s.bind(("127.0.0.1", port))
                sockets.append(s)
            for s in sockets:
                s.close()
            return first
        except OSError:
            for s in sockets:
                s.close()
    raise SystemExit("no free ports")


def as_postgres(argv):
    return ["runuser", "-u", "postgres", "--"] + argv if os.geteuid() == 0 else argv


def start_postgres(work):
    data = os.path.join(work, "pg")
    os.makedirs(data)
    if os.geteuid() == 0:
        shutil.chown(work, "postgres")
        shutil.chown(data, "postgres")
    port = free_port_run(1)
    subprocess.run(as_postgres([f"{PG_BIN}/initdb", "-D", data, "-U", "postgres", "--auth=trust",
                                "-E", "UTF8", "--no-sync"]), check=True, capture_output=True)
    subprocess.run(as_postgres([f"{PG_BIN}/pg_ctl", "-D", data, "-w", "-l", f"{work}/pg.log", "-o",
                                f"-p {port} -k {work} -c listen_addresses=127.0.0.1 "
                                "-c max_connections=200", "start"]), check=True, capture_output=True)
    subprocess.run(as_postgres([f"{PG_BIN}/psql", "-h", "127.0.0.1", "-p", str(port), "-U", "postgres",
                                "-c", "CREATE DATABASE quillory"]), check=True, capture_output=True)
    return data, f"postgresql://postgres@127.0.0.1:{port}/quillory"


def call(connection, method, route, body=None, token=None):
    headers = {"Content-Type": "application/json"}
    if token:
        headers["Authorization"] = "Bearer " + token
    data = None if body is None else json.dumps(body, separators=(",", ":"))
    connection.request(method, BASE + route, body=data, headers=headers)
    answer = connection.getresponse()
    payload = answer.read()
    if answer.getheader("Connection", "").lower() == "close":
        connection.close()
    return answer.status, payload


class Player(threading.Thread):
    def __init__(self, port, token, think, stopping, results):
        super().__init__(daemon=True)
        self.port, self.token, self.think = port, token, think
        self.stopping, self.results = stopping, results

    def run(self):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=30)
        turn = 0
        while not self.stopping.is_set():
            started = time.monotonic()
            try:
                if turn % 2:
                    body = {"app_slug": "marbleton", "save": {"completed_level_ids": [turn]}}
                    status, _ = call(connection, "POST", "/save", body, self.token)
                else:
                    status, _ = call(connection, "GET", "/me/library", token=self.token)
            except (OSError, http.client.HTTPException):
                status = 0
                connection.close()
            self.results.append((started, time.monotonic() - started, status))
            turn += 1
            self.stopping.wait(self.think)


def percentile(values, share):
    if not values:
        return float("nan")
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


def main():
    server = sys.argv[1] if len(sys.argv) > 1 else os.path.join(REPO, "build/release/server/quillory-server")
    players = int(os.environ.get("PLAYERS", "200"))
    think = float(os.environ.get("THINK", "0.5"))
    before = float(os.environ.get("BEFORE", "10"))
    after = float(os.environ.get("AFTER", "5"))
    store = os.environ.get("STORE", "postgresql")
    work = tempfile.mkdtemp(prefix="quillory-rolling-")
    os.chmod(work, 0o755)
    pg_data = None
    environment = dict(os.environ, QUILLORY_SERVER=server,
                       QUILLORY_SERVE_FLAGS="--save-rate-per-minute 1000000 --auth-rate-per-minute 1000000")
    pair = os.path.join(work, "pair")
    try:
        database = []
        if store == "postgresql":
            pg_data, url = start_postgres(work)
            database = [url]
        port = free_port_run()
        started = subprocess.run(["bash", PAIR, "start", pair, str(port)] + database,
                                 env=environment, capture_output=True, text=True)
        if started.returncode != 0:
            raise SystemExit(f"the pair did not start:\n{started.stdout}{started.stderr}")
        tokens = []
        setup = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
        for i in range(players):
            status, payload = call(setup, "POST", "/auth/register", {
                "email": f"player{i}@example.com", "username": f"player{i}", "display_name": "",
                "birthdate": "", "password": "correct horse", "device_id": "bench",
                "device_name": "bench"})
            assert status == 200, payload
            tokens.append(json.loads(payload)["token"])
        stopping = threading.Event()
        results = []
        crowd = [Player(port, token, think, stopping, results) for token in tokens]
        for player in crowd:
            player.start()
        time.sleep(before)
        restart_began = time.monotonic()
        restart = subprocess.run(["bash", PAIR, "restart", pair], env=environment,
                                 capture_output=True, text=True)
        restart_ended = time.monotonic()
        time.sleep(after)
        stopping.set()
        for player in crowd:
            player.join()
        if restart.returncode != 0:
            print(restart.stdout, restart.stderr, file=sys.stderr)
        # Requests of the first second are left out: the players' connections are being opened.
        start = restart_began - before + 1
        phases = [("before", start, restart_began),
                  ("during the restart", restart_began, restart_ended),
                  ("after", restart_ended, float("inf"))]
        print(f"{players} players on {store}, one request each per {think} s; "
              f"restart of both processes took {restart_ended - restart_began:.1f} s "
              f"({restart.stdout.strip().replace(chr(10), '; ')})")
        print()
        print("| phase | requests | failed | p50 ms | p99 ms | max ms |")
        print("|---|---|---|---|---|---|")
        for name, begin, end in phases:
            chosen = [r for r in results if begin <= r[0] < end]
            latencies = [r[1] * 1000 for r in chosen]
            failed = sum(1 for r in chosen if r[2] != 200)
            print(f"| {name} | {len(chosen)} | {failed} | {percentile(latencies, 0.5):.1f} | "
                  f"{percentile(latencies, 0.99):.1f} | {max(latencies, default=float('nan')):.1f} |")
    finally:
        subprocess.run(["bash", PAIR, "stop", pair], env=environment, capture_output=True)
        if pg_data:
            subprocess.run(as_postgres([f"{PG_BIN}/pg_ctl", "-D", pg_data, "-m", "immediate", "stop"]),
                           capture_output=True)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
