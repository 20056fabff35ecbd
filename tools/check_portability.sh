#!/usr/bin/env bash
# The builds packagers make beyond Debian's default toolchain: clang with libc++ (the game,
# built and linked) and 32-bit x86 (the game's and the engine's sources compiled with the
# project's warnings, not linked: the 32-bit -dev libraries do not install beside the 64-bit
# ones, so the 64-bit packages' headers stand in for them).
set -euo pipefail
cd "$(dirname "$0")/.."

if command -v ccache >/dev/null; then
  export CMAKE_C_COMPILER_LAUNCHER="${CMAKE_C_COMPILER_LAUNCHER:-ccache}"
  export CMAKE_CXX_COMPILER_LAUNCHER="${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}"
fi
jobs="$(nproc)"

echo "== clang + libc++ =="
cmake --preset libcxx >/dev/null
cmake --build --preset libcxx -j "$jobs"

echo "== 32-bit x86 =="
cmake --preset m32 >/dev/null
# Every object but the vault's: glib's config header is the 64-bit one here (gint64 is long,
# 32 bits under -m32), which no real 32-bit build sees.
mapfile -t objects < <(ninja -C build/m32 -t targets all |
  sed -n 's/^\(.*\.o\): .*/\1/p' | grep -v '/platform/vault/')
ninja -C build/m32 -j "$jobs" "${objects[@]}"
echo "portability: clang + libc++ linked, ${#objects[@]} objects compiled for 32-bit x86"
