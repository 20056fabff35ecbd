#!/usr/bin/env bash
# Builds Marbleton for the browser with Debian's emscripten:
#   tools/build_web.sh [-O3|-Oz]
# installs what it needs from Debian, builds the C libraries from Debian's source packages
# into build/web-deps (again only when a version changes), subsets the UI fonts, builds the
# game in build/web and puts the page in build/web/dist: index.html, the service worker, the
# manifest, the icons and the game's three files under hashed names, each also brotli- and
# gzip-compressed. Serve that folder with quillory-server serve --web-root, or any static host
# (see README).
set -euo pipefail
cd "$(dirname "$0")/.."
# -O3 by default: the frame figure favours it four to one over -Oz (docs/PERFORMANCE.md).
OPT="${1:-${MARBLETON_WEB_OPT:--O3}}"

# emscripten with the tools it runs, dpkg-dev to unpack Debian's sources, fonttools for the
# font subsets, brotli for the precompressed files (tools/setup.sh lists the same).
WEB_PACKAGES=(emscripten binaryen node-acorn nodejs dpkg-dev cmake ninja-build python3
  fonts-dejavu-core fonttools brotli)
missing=()
for p in "${WEB_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

# Debian's node does not look in Debian's node module folder for the modules emscripten's
# optimiser needs (acorn), and node's own fetch() makes emscripten's programs read their
# .wasm by URL; both only matter where node runs (the optimiser, CMake's checks).
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
export EM_NODE_JS="$(command -v node)"

source tools/web_deps.sh
build_web_deps

out=build/web
mkdir -p "$out/fonts"

# The UI fonts cut down to what the game can show: Latin, Latin-1 and the other characters of
# its own texts.
used="$(python3 tools/web_font_characters.py core scene ui packs persist online scripts platform/ui)"
fonts=()
for face in DejaVuSans DejaVuSans-Bold; do
  src=/usr/share/fonts/truetype/dejavu/$face.ttf
  if [ ! -s "$out/fonts/$face.ttf" ] || [ "$src" -nt "$out/fonts/$face.ttf" ] ||
    [ "$(cat "$out/fonts/$face.chars" 2>/dev/null)" != "$used" ]; then
    pyftsubset "$src" --unicodes="$used" --layout-features='kern' --no-hinting \
      --output-file="$out/fonts/$face.ttf"
    echo "$used" >"$out/fonts/$face.chars"
  fi
  fonts+=("$PWD/$out/fonts/$face.ttf@$src")
done

emcmake cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="$OPT" -DCMAKE_C_FLAGS_RELEASE="$OPT" \
  -DCMAKE_EXE_LINKER_FLAGS_RELEASE="$OPT" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$EM_NODE_JS;--no-experimental-fetch" \
  -DMARBLETON_BUILD_TESTS=OFF -DMARBLETON_BUILD_BENCH=OFF -DMARBLETON_BUILD_SERVER=OFF \
  -DMARBLETON_WEB_DEPS="$PWD/build/web-deps/prefix" \
  "-DMARBLETON_WEB_FONTS=$(IFS=';'; echo "${fonts[*]}")" ${MARBLETON_WEB_CMAKE_ARGS:-} \
  >"$out/configure.log" ||
  { cat "$out/configure.log"; exit 1; }
cmake --build "$out" -j "$(nproc)"

python3 tools/web_dist.py "$out" platform/web/shell "$out/dist"
echo "web build: $out/dist (open with: build/debug/server/quillory-server serve --web-root $out/dist ...)"
