# The game's C libraries for the web, built with emscripten from Debian's own source packages
# into build/web-deps/prefix. Sourced by tools/build_web.sh. Each library is rebuilt only when
# its source version or its recipe changes (a stamp per library holds both).

DEPS_DIR="$PWD/build/web-deps"
PREFIX="$DEPS_DIR/prefix"
LIB_CFLAGS="-O2"

# The same suites as the binary entries, as source entries, so that apt-get source finds the
# versions the native build links.
ensure_deb_src() {
  local bin=/etc/apt/sources.list.d/debian.sources src=/etc/apt/sources.list.d/debian-src.sources
  [ -f "$bin" ] || { echo "no $bin to take the suites from" >&2; return 1; }
  local want
  want="$(sed -e 's/^Types: deb$/Types: deb-src/' "$bin")"
  if [ ! -f "$src" ] || [ "$(cat "$src")" != "$want" ]; then
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    printf '%s\n' "$want" | $sudo tee "$src" >/dev/null
    $sudo apt-get update -qq
  fi
}

# Unpacks the newest source version that downloads into $DEPS_DIR/src/<pkg>-<version> and
# prints that folder: a security update's source may no longer be on the mirror, so the
# suite's release is tried next.
fetch_source() {
  local pkg="$1" dir="$DEPS_DIR/src" versions v
  mkdir -p "$dir"
  versions="$(apt-cache showsrc "$pkg" | awk '/^Version:/ {print $2}' | sort -u -r -V)"
  for v in $versions; do
    if [ -f "$dir/$pkg-$v/.unpacked" ]; then
      echo "$dir/$pkg-$v"
      return 0
    fi
    local work="$dir/.work-$pkg"
    rm -rf "$work" && mkdir -p "$work"
    if (cd "$work" && apt-get source -qq "$pkg=$v" >/dev/null 2>&1); then
      local tree
      tree="$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n1)"
      rm -rf "$dir/$pkg-$v"
      mv "$tree" "$dir/$pkg-$v"
      rm -rf "$work"
      touch "$dir/$pkg-$v/.unpacked"
      echo "$dir/$pkg-$v"
      return 0
    fi
    echo "source $pkg=$v did not download, trying an older one" >&2
  done
  echo "no source of $pkg could be downloaded" >&2
  return 1
}

# Runs "build_<name> SRCDIR" when the source version or the recipe differs from the stamp.
build_dep() {
  local name="$1" pkg="$2" src stamp want
  src="$(fetch_source "$pkg")"
  # A library is built again when one it is built on was.
  want="$(basename "$src") $(declare -f "build_$name" em_cmake | sha256sum | cut -c1-16) $LIB_CFLAGS"
  want="$want $(printf '%s' "$BUILT_BEFORE" | sha256sum | cut -c1-16)"
  BUILT_BEFORE="$BUILT_BEFORE $want"
  stamp="$DEPS_DIR/stamps/$name"
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
    return 0
  fi
  echo "== web library: $name ($(basename "$src"))"
  rm -rf "$DEPS_DIR/build/$name"
  mkdir -p "$DEPS_DIR/build/$name" "$DEPS_DIR/stamps"
  "build_$name" "$src" "$DEPS_DIR/build/$name" >"$DEPS_DIR/build/$name.log" 2>&1 || {
    tail -n 40 "$DEPS_DIR/build/$name.log" >&2
    echo "building $name failed: $DEPS_DIR/build/$name.log" >&2
    return 1
  }
  echo "$want" >"$stamp"
}

# A CMake project configured for emscripten, installed into the prefix.
em_cmake() {
  local src="$1" build="$2"
  shift 2
  emcmake cmake -S "$src" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="$LIB_CFLAGS" -DCMAKE_CXX_FLAGS_RELEASE="$LIB_CFLAGS" \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_INSTALL_LIBDIR=lib \
    -DCMAKE_FIND_ROOT_PATH="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node);--no-experimental-fetch" \
    -DBUILD_SHARED_LIBS=OFF "$@" &&
    cmake --build "$build" -j "$(nproc)" &&
    cmake --install "$build"
}

# zlib's own configure: the Debian tarball has no win32/ folder, which its CMake file needs.
build_zlib() {
  local build="$2"
  cp -a "$1/." "$build/"
  (cd "$build" && CFLAGS="$LIB_CFLAGS" emconfigure ./configure --static --prefix="$PREFIX" &&
    emmake make -j "$(nproc)" libz.a && emmake make install)
}

build_libpng() {
  em_cmake "$1" "$2" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DPNG_BUILD_ZLIB=OFF -DZLIB_ROOT="$PREFIX"
}

# Its own install-folder logic takes a relative libdir as relative to the working folder.
build_libjpeg() {
  em_cmake "$1" "$2" -DCMAKE_INSTALL_LIBDIR="$PREFIX/lib" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=ON \
    -DWITH_JAVA=OFF
}

build_libwebp() {
  em_cmake "$1" "$2" -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF \
    -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF \
    -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF \
    -DWEBP_BUILD_WEBP_JS=OFF -DWEBP_ENABLE_SIMD=OFF -DWEBP_USE_THREAD=OFF
}

build_freetype() {
  em_cmake "$1" "$2" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON
}

build_libzip() {
  em_cmake "$1" "$2" -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_GNUTLS=OFF \
    -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF \
    -DENABLE_WINDOWS_CRYPTO=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF \
    -DBUILD_DOC=OFF
}

# No threads: the page runs without cross-origin isolation, so the game decodes on the main
# thread and SDL needs none either.
build_sdl2() {
  em_cmake "$1" "$2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF \
    -DSDL_THREADS=OFF
}

build_sdl2_image() {
  em_cmake "$1" "$2" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF -DSDL2IMAGE_VENDORED=OFF \
    -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_PNG=ON \
    -DSDL2IMAGE_JPG=ON -DSDL2IMAGE_WEBP=ON -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_AVIF=OFF \
    -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_SVG=ON
}

build_sdl2_ttf() {
  em_cmake "$1" "$2" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
}

build_web_deps() {
  ensure_deb_src
  mkdir -p "$PREFIX"
  BUILT_BEFORE=""
  build_dep zlib zlib
  build_dep libpng libpng1.6
  build_dep libjpeg libjpeg-turbo
  build_dep libwebp libwebp
  build_dep freetype freetype
  build_dep libzip libzip
  build_dep sdl2 libsdl2
  build_dep sdl2_image libsdl2-image
  build_dep sdl2_ttf libsdl2-ttf
}
