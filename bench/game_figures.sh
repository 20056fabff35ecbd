#!/usr/bin/env bash
# The game's start-up and frame figures in one go, each against its floor in the same run:
# the first presented frame and peak memory beside a bare SDL2 + GLES3 program (shader caches
# cold and warm), rendered frames of the largest model beside the flat-shader floor on all
# cores and on two, and the draw-call grid. All on SDL's offscreen driver.
#
#   bench/game_figures.sh [BUILD_DIR]     (default build/release)
#
# RUNS (default 15: single start-ups vary by a third on a shared machine) start-ups per mode;
# FRAMES (default 20) frames per renderer.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$repo/build/release}" && pwd)
runs=${RUNS:-15}
frames=${FRAMES:-20}
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

echo "## First presented frame and peak memory ($runs runs each, medians)"
"$build/bench/bench_startup" "$runs"
echo
echo "## Frame of the finished city_block, all $(nproc) cores"
"$build/bench/bench_game_frame_bench" render "$frames"
echo
echo "## The same on 2 cores (taskset -c 0,1, LP_NUM_THREADS=2)"
taskset -c 0,1 env LP_NUM_THREADS=2 "$build/bench/bench_game_frame_bench" render "$frames"
echo
echo "## 1,500 boxes at 1080x1920"
"$build/bench/bench_draw_calls" "$frames"
