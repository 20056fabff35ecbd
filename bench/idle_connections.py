#!/usr/bin/env python3
"""Holds COUNT connections open to a service on 127.0.0.1:PORT, each after one GET /health,
and prints the service's resident memory (VmRSS of PID) before and with them open:

    idle_connections.py PORT PID COUNT [SECONDS]

Prints "BEFORE_KIB WITH_KIB ANSWERED": the answers that came within SECONDS (default 20)."""
import resource
import selectors
import socket
import sys
import time

REQUEST = b"GET /quillory/api/v1/health HTTP/1.1\r\nHost: bench\r\n\r\n"


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def main():
    port, pid, count = int(sys.argv[1]), sys.argv[2], int(sys.argv[3])
    seconds = float(sys.argv[4]) if len(sys.argv) > 4 else 20.0
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    before = resident_kib(pid)
    selector = selectors.DefaultSelector()
    deadline = time.monotonic() + seconds
    pending = {}
    answered = 0
    opened = []
    for _ in range(count):
        sock = socket.socket()
        sock.setblocking(False)
        sock.connect_ex(("127.0.0.1", port))
        opened.append(sock)
        selector.register(sock, selectors.EVENT_WRITE)
        pending[sock] = b""
    while pending and time.monotonic() < deadline:
        for key, events in selector.select(timeout=0.5):
            sock = key.fileobj
            if events & selectors.EVENT_WRITE:
                try:
                    sock.send(REQUEST)
                    selector.modify(sock, selectors.EVENT_READ)
                except OSError:
                    selector.unregister(sock)
                    del pending[sock]
                continue
            try:
                data = sock.recv(4096)
            except OSError:
                data = b""
            if not data:
                selector.unregister(sock)
                del pending[sock]
                continue
            pending[sock] += data
            if b"\r\n\r\n" in pending[sock] and b"200 OK" in pending[sock]:
                answered += 1
                selector.unregister(sock)
                del pending[sock]
    time.sleep(1)
    print(before, resident_kib(pid), answered)
    for sock in opened:
        sock.close()


if __name__ == "__main__":
    main()
