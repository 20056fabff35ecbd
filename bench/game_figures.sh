#!/usr/bin/env bash
# Every figure of the game against its floor, in one go: still screens (offscreen and under
# Xvfb) beside the bare program waiting for events, rendered frames of the largest model beside
# the independent flat floor (2 cores and all, both sizes, the floor and the game taking turns
# REPEAT times), the longest frames of a session of all fifteen levels on 2 cores, warm and
# page-cold start-up and peak memory (bare and game taking turns). The 2-core frame and session
# figures are taken twice: as the kernel places llvmpipe's threads, and with its two rasterisers
# held one to a core (PIN_RASTERISERS=1, bench/pin_rasterisers.hpp).
#
#   bench/game_figures.sh [BUILD_DIR]     (default build/release)
#
# RUNS (default 9) start-ups per mode; FRAMES (default 20) frames per renderer; REPEAT
# (default 3) runs of the frame and session benches; IDLE (default 5) seconds per still screen.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$repo/build/release}" && pwd)
runs=${RUNS:-9}
frames=${FRAMES:-20}
repeat=${REPEAT:-3}
idle=${IDLE:-5}
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
two_cores=(taskset -c 0,1 env LP_NUM_THREADS=2)

echo "## Load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores, $(date -u +%H:%M) UTC"
echo "## Still screens, offscreen ($idle s each)"
"$build/bench/bench_game_idle_bench" "$idle"
echo "## Still screens, Xvfb"
SDL_VIDEODRIVER=x11 xvfb-run -a -s "-screen 0 1280x1024x24" "$build/bench/bench_game_idle_bench" "$idle"
for i in $(seq "$repeat"); do
    echo "## Frame of the finished city_block, 2 cores (taskset -c 0,1, LP_NUM_THREADS=2), run $i"
    "${two_cores[@]}" "$build/bench/bench_game_frame_bench" render "$frames"
    echo "## The same, 2 cores, llvmpipe's two rasterisers held one to a core (game and floor), run $i"
    PIN_RASTERISERS=1 "${two_cores[@]}" "$build/bench/bench_game_frame_bench" render "$frames"
    echo "## The same on all $(nproc) cores, run $i"
    "$build/bench/bench_game_frame_bench" render "$frames"
done
for i in $(seq "$repeat"); do
    echo "## Session of all fifteen levels, 540x960, 2 cores, run $i"
    "${two_cores[@]}" "$build/bench/bench_game_session_bench"
    echo "## The same, llvmpipe's two rasterisers held one to a core, run $i"
    PIN_RASTERISERS=1 "${two_cores[@]}" "$build/bench/bench_game_session_bench"
done
echo "## First presented frame and peak memory ($runs runs each, taking turns, medians)"
"$build/bench/bench_startup" "$runs"
echo "## Page cache cold"
python3 "$repo/bench/page_cold_start.py" "$build" 5
echo "## Load: $(cut -d' ' -f1-3 /proc/loadavg), $(date -u +%H:%M) UTC"
