#!/usr/bin/env python3
"""First frame with a cold page cache: before each start, every file the program maps (its
binary, the shared libraries ldd lists, Mesa's driver and libLLVM) is dropped from the page
cache with posix_fadvise(DONTNEED), so that each start reads them from disk again, as the
first start after a boot does. The shader caches stay warm (filled by one start first).
Alternates the bare program and the game, RUNS times each; prints medians and the ratio.

    bench/page_cold_start.py BUILD_DIR [RUNS]
"""
import glob
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

build = sys.argv[1]
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
bare = os.path.join(build, "bench", "bench_bare_window")
game = os.path.join(build, "bench", "bench_startup")
env = dict(os.environ, SDL_VIDEODRIVER="offscreen")


def mapped_files(program):
    out = subprocess.run(["ldd", program], capture_output=True, text=True).stdout
    files = [program] + re.findall(r"=> (/\S+)", out)
    files += glob.glob("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so")
    files += glob.glob("/usr/lib/x86_64-linux-gnu/libLLVM*.so*")
    files += glob.glob("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
    return [os.path.realpath(f) for f in files]


def evict(files):
    for f in files:
        try:
            fd = os.open(f, os.O_RDONLY)
            os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
            os.close(fd)
        except OSError:
            pass


def start(args, caches):
    os.makedirs(os.path.join(caches, "mesa"), exist_ok=True)
    run_env = dict(env, MESA_SHADER_CACHE_DIR=os.path.join(caches, "mesa"))
    begin = time.clock_gettime(time.CLOCK_MONOTONIC) * 1000.0
    out = subprocess.run(args, capture_output=True, text=True, env=run_env).stdout.split()
    return float(out[0]) - begin, int(out[1]) / 1024.0


with tempfile.TemporaryDirectory() as root:
    programs = {
        "bare": ([bare], mapped_files(bare)),
        "game": ([game, "game", os.path.join(root, "programs")], mapped_files(game)),
    }
    for name, (args, _) in programs.items():
        start(args, root)  # fills the shader caches
    samples = {name: [] for name in programs}
    for _ in range(runs):
        for name, (args, files) in programs.items():
            evict(files)
            samples[name].append(start(args, root))
    medians = {n: statistics.median(t for t, _ in s) for n, s in samples.items()}
    peaks = {n: max(m for _, m in s) for n, s in samples.items()}
    for name in programs:
        print(f"{name:6} page-cold first frame {medians[name]:8.1f} ms (median of {runs}), "
              f"peak {peaks[name]:6.1f} MiB")
    print(f"ratio {medians['game'] / medians['bare']:.2f}x, "
          f"memory {peaks['game'] / peaks['bare']:.2f}x")
