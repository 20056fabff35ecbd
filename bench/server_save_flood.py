#!/usr/bin/env python3
"""One account floods the cloud save while another player saves: the service on SQLite on
127.0.0.1, three uploads of 35,000 level ids (about 244 kB each) from one account one after the
other, and meanwhile small saves of a second account, one at a time. Prints the time of each big
upload, the stored save's size, and the second account's slowest answer and its statuses.

    bench/server_save_flood.py [path/to/quillory-server]   (default build/release/server/quillory-server)
"""
import json
import os
import re
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.request

BASE = "/quillory/api/v1"


def call(port, method, route, body=None, token=None, timeout=60):
    data = None if body is None else json.dumps(body, separators=(",", ":")).encode()
    request = urllib.request.Request(f"http://127.0.0.1:{port}{BASE}{route}", data=data, method=method)
    request.add_header("Content-Type", "application/json")
    if token:
        request.add_header("Authorization", "Bearer " + token)
    try:
        with urllib.request.urlopen(request, timeout=timeout) as answer:
            return answer.status, json.loads(answer.read())
    except urllib.error.HTTPError as error:
        return error.code, json.loads(error.read() or b"{}")


def register(port, email):
    status, answer = call(port, "POST", "/auth/register", {
        "email": email, "username": email.split("@")[0], "display_name": "", "birthdate": "",
        "password": "correct horse", "device_id": "bench", "device_name": "bench"})
    assert status == 200, answer
    return answer["token"]


def main():
    server = sys.argv[1] if len(sys.argv) > 1 else "build/release/server/quillory-server"
    with tempfile.TemporaryDirectory() as folder:
        log = open(os.path.join(folder, "service.log"), "w+")
        child = subprocess.Popen([server, "serve", "--listen", "127.0.0.1:0", "--plain-http",
                                  "--database", "sqlite:" + os.path.join(folder, "q.sqlite3"),
                                  "--argon2-memory-kib", "64", "--argon2-passes", "1"],
                                 stdout=log, stderr=subprocess.STDOUT)
        try:
            port = 0
            for _ in range(300):
                log.seek(0)
                found = re.search(r"listening on http://127\.0\.0\.1:(\d+)", log.read())
                if found:
                    port = int(found.group(1))
                    break
                time.sleep(0.05)
            big = register(port, "big@example.com")
            small = register(port, "small@example.com")
            done = threading.Event()
            small_answers = []

            def small_saves():
                level = 0
                while not done.is_set():
                    level += 1
                    start = time.monotonic()
                    status, _ = call(port, "POST", "/save",
                                     {"app_slug": "marbleton", "save": {"current_level": level}}, small)
                    small_answers.append((status, time.monotonic() - start))
                    time.sleep(0.05)

            other = threading.Thread(target=small_saves)
            other.start()
            for upload in range(3):
                ids = list(range(100000 + upload * 35000, 100000 + (upload + 1) * 35000))
                start = time.monotonic()
                status, _ = call(port, "POST", "/save",
                                 {"app_slug": "marbleton", "save": {"completed_level_ids": ids}}, big)
                print(f"upload {upload + 1}: {status} in {time.monotonic() - start:.3f} s")
            done.set()
            other.join()
            status, stored = call(port, "GET", "/save?app_slug=marbleton", token=big)
            print(f"stored save: {len(json.dumps(stored.get('save'), separators=(',', ':')))} bytes")
            statuses = sorted({s for s, _ in small_answers})
            slowest = max(t for _, t in small_answers)
            print(f"other account: {len(small_answers)} saves, statuses {statuses}, slowest {slowest:.3f} s")
        finally:
            child.terminate()
            child.wait()


if __name__ == "__main__":
    main()
