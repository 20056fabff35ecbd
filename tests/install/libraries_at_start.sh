#!/usr/bin/env bash
# The game loads libsecret (and GIO and GObject with it) only when a signed-in player's token
# is first kept or read, libsodium only when one is sealed in a file, libcurl (with its TLS and
# protocol libraries) only for its first request, libzip (with libcrypto) only for the first
# archive, and SDL_image, TurboJPEG and libwebp (with libtiff and the other libraries of
# SDL_image's formats) only for the first picture: neither the binary nor anything it needs at
# start may bring them.
set -euo pipefail
game=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

needed=$(readelf -d "$game" | grep NEEDED) || fail "readelf found no NEEDED entries in $game"
echo "$needed"
first_use='libsecret|libsodium|libgio|libgobject|libcurl|libzip|libSDL2_image|libturbojpeg|libwebp'
if grep -E "$first_use|libglib" <<<"$needed"; then
  fail "$game records libraries loaded on first use as needed"
fi
loaded=$(ldd "$game")
if grep -E "$first_use|libssl|libnghttp2|libcrypto|libtiff|libjpeg" <<<"$loaded"; then
  fail "a library $game needs at start brings libraries loaded on first use"
fi
echo "no libsecret, libsodium, GIO, GObject, libcurl, libzip or picture libraries at start"
