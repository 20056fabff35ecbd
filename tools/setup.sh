#!/usr/bin/env bash
# One entry point for a fresh Debian 12 machine: installs what is missing, then builds and
# either starts the game ("play") or runs every test in a normal and a sanitizer build ("test").
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(build-essential cmake ninja-build pkg-config clang-format
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libglm-dev
  nlohmann-json3-dev libzip-dev libcurl4-openssl-dev fonts-dejavu-core
  libcpp-httplib-dev libboost1.81-dev libboost-url1.81-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libgl1-mesa-dri libegl-mesa0 libgles-dev xvfb zip unzip curl
  libturbojpeg0-dev libwebp-dev libsecret-1-dev libsodium-dev
  openssl libssl-dev libsqlite3-dev libpqxx-dev postgresql haproxy wrk gnome-keyring dbus
  libicu-dev libcrack2-dev cracklib-runtime
  clang-14 libclang-rt-14-dev libc++-14-dev libc++abi-14-dev g++-multilib ccache
  desktop-file-utils appstream dpkg-dev file python3
  emscripten binaryen node-acorn nodejs fonttools brotli chromium)
# Debian's npm for the browser tests, unless the installed node brings its own.
command -v npm >/dev/null 2>&1 || PACKAGES+=(npm)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

# build PRESET [TARGET...]: without targets, everything the preset configures.
build() {
  local preset=$1
  shift
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$(nproc)" ${1:+--target "$@"}
}

mode="${1:-play}"
install_missing
case "$mode" in
  play)
    # Only what runs: the game and the service it talks to.
    build release marbleton quillory-server
    # The local service the build points at (QL_API_BASE), for as long as the game runs; it
    # also serves the web version once tools/build_web.sh has built it.
    port=47815
    QUILLORY_SERVER=./build/release/server/quillory-server \
      bash server/scripts/local_service.sh build/local-service $port >build/local-service.log 2>&1 &
    service=$!
    trap 'kill $service 2>/dev/null || true' EXIT
    for _ in $(seq 100); do
      grep -q '^ca: ' build/local-service.log 2>/dev/null && break
      sleep 0.1
    done
    if grep -q '^web root: ' build/local-service.log; then
      echo "Web version: https://127.0.0.1:$port/ (the browser must trust" \
        "$(sed -n 's/^ca: //p' build/local-service.log))"
    else
      echo "Web version: not built yet (bash tools/build_web.sh, then play again)"
    fi
    ./build/release/marbleton
    ;;
  test)
    status=0
    # The web build and its browser test's modules, for the debug build's "web" test.
    bash tools/build_web.sh || status=1
    (cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund) || status=1
    for preset in debug asan; do
      build "$preset"
      echo "== tests: $preset build =="
      ctest --preset "$preset" -j "$(nproc)" || status=1
    done
    echo "== portability: clang + libc++, 32-bit =="
    bash tools/check_portability.sh || status=1
    echo "== fuzz targets =="
    FUZZ_SECONDS="${FUZZ_SECONDS:-60}" bash tools/run_fuzzers.sh || status=1
    exit $status
    ;;
  web)
    bash tools/build_web.sh
    ;;
  *)
    echo "usage: $0 [play|test|web]" >&2
    exit 2
    ;;
esac
