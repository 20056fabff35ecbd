#!/usr/bin/env python3
"""Starts the real game binary once per hostile fixture, each in a fresh per-user folder, and
prints how long it took to start (until the first level start has written the save file), whether
it was still running a few seconds later, and its peak memory.

    bench/hostile_start.py [path/to/marbleton]     (default build/release/marbleton)

The fixtures are made here, a few hundred bytes each: save files that nest deep or hold huge
level numbers, and an active downloaded pack whose only picture declares huge dimensions.
"""
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

RUN_SECONDS = 4.0


def png_header(width, height):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(b"\0" * 64)) + chunk(b"IEND", b"")


def bmp_header(width, height):
    pixels = 54
    return (b"BM" + struct.pack("<IHHI", pixels + width * height * 3, 0, 0, pixels) +
            struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, 0, 2835, 2835, 0, 0) + b"\0" * 100)


def jpeg_header(width, height):
    dqt = b"\xff\xdb" + struct.pack(">H", 67) + b"\x00" + bytes([1] * 64)
    sof = b"\xff\xc0" + struct.pack(">HBHHB", 11, 8, height, width, 1) + b"\x01\x11\x00"
    sos = b"\xff\xda" + struct.pack(">HB", 8, 1) + b"\x01\x00\x00\x3f\x00"
    return b"\xff\xd8" + dqt + sof + sos + b"\x00" * 64 + b"\xff\xd9"


def webp_header(width, height):
    bits = (width - 1) | ((height - 1) << 14) | (1 << 28)  # alpha used, version 0
    body = b"\x2f" + struct.pack("<I", bits) + b"\0" * 32
    chunk = b"VP8L" + struct.pack("<I", len(body)) + body
    return b"RIFF" + struct.pack("<I", 4 + len(chunk)) + b"WEBP" + chunk


def svg_header(width, height):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}">'
            f'<rect width="100%" height="100%" fill="red"/></svg>').encode()


def seed(name):
    """A picture bomb that really decodes to its declared size, from the fuzzer's seeds."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures",
                        "fuzz_seeds", "image", name)
    with open(path, "rb") as data:
        return data.read()


def curvy_svg(size):
    """Paths whose control points lie far away: the rasteriser's cost follows them."""
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512">']
    step = 0
    while sum(len(p) for p in parts) < size:
        parts.append('<path d="M0 0 C 90000 -90000 -90000 90000 %d 512" stroke="blue"/>' % (step % 512))
        step += 1
    return ("".join(parts) + "</svg>").encode()


def deep_save(key):
    depth = 100_000
    return ('{"%s": ' % key + "[" * depth + "]" * depth + "}").encode()


PICTURES = [
    ("svg 23200x23200", "bomb.svg", svg_header(23200, 23200)),
    ("svg 16000x16000", "bomb.svg", svg_header(16000, 16000)),
    ("bmp 30000x30000", "bomb.bmp", bmp_header(30000, 30000)),
    ("jpeg 30000x30000", "bomb.jpg", jpeg_header(30000, 30000)),
    ("png 16000x16000", "bomb.png", png_header(16000, 16000)),
    ("webp 16383x16383", "bomb.webp", webp_header(16383, 16383)),
    ("webp 16383x16383, solid (decodes)", "bomb.webp", seed("solid_16383.webp")),
    ("bmp 30000x30000, run-length (decodes)", "bomb.bmp", seed("solid_30000_rle.bmp")),
    ("svg 1 MB of far-flung curves", "bomb.svg", curvy_svg(1 << 20)),
]
SAVES = [
    ("save: completed_models 100,000 deep", deep_save("completed_models")),
    ("save: active_pack_ids 100,000 deep", deep_save("active_pack_ids")),
    ("save: current_level 2147483647", b'{"current_level": 2147483647}'),
    ("save: current_level 1e300", b'{"current_level": 1e300}'),
]


def peak_rss_mib(pid):
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) / 1024.0
    except OSError:
        pass
    return float("nan")


def run(binary, home):
    game_dir = os.path.join(home, "Quillory", "Marbleton")
    save = os.path.join(game_dir, "marbleton_save.json")
    before = os.stat(save).st_mtime_ns if os.path.exists(save) else 0
    env = dict(os.environ, XDG_DATA_HOME=home, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    start = time.monotonic()
    game = subprocess.Popen([binary], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    started = None
    peak = 0.0
    while time.monotonic() - start < RUN_SECONDS and game.poll() is None:
        peak = max(peak, peak_rss_mib(game.pid))
        if started is None and os.path.exists(save) and os.stat(save).st_mtime_ns != before:
            started = time.monotonic() - start
        time.sleep(0.01)
    alive = game.poll() is None
    if alive:
        peak = max(peak, peak_rss_mib(game.pid))
        game.send_signal(signal.SIGTERM)
    try:
        game.wait(timeout=5)
    except subprocess.TimeoutExpired:
        game.kill()
        game.wait()
    return started, alive, peak


def main():
    binary = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/release/marbleton")
    cases = []
    for label, name, data in PICTURES:
        cases.append((label, {"server_packs/bombs/" + name: data,
                              "marbleton_save.json": b'{"active_pack_ids": ["bombs"]}'}, len(data)))
    for label, data in SAVES:
        cases.append((label, {"marbleton_save.json": data}, len(data)))
    cases.insert(0, ("no fixture (fresh folder)", {}, 0))

    print("| fixture | bytes | started after | still running after %.0f s | peak memory |" % RUN_SECONDS)
    print("|---|---|---|---|---|")
    for label, files, size in cases:
        home = tempfile.mkdtemp(prefix="marbleton-hostile-")
        try:
            for relative, data in files.items():
                path = os.path.join(home, "Quillory", "Marbleton", relative)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "wb") as out:
                    out.write(data)
            started, alive, peak = run(binary, home)
            shown = "%.0f ms" % (started * 1000) if started is not None else "never"
            print("| %s | %d | %s | %s | %.0f MiB |" % (label, size, shown, "yes" if alive else "NO", peak))
        finally:
            shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
