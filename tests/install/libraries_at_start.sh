#!/usr/bin/env bash
# The game loads libsecret (and GIO and GObject with it) only when a signed-in player's token
# is first kept or read, libcurl (with its TLS and protocol libraries) only for its first
# request, and libzip (with libcrypto) only for the first archive: neither the binary nor
# anything it needs at start may bring them.
set -euo pipefail
game=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

needed=$(readelf -d "$game" | grep NEEDED) || fail "readelf found no NEEDED entries in $game"
echo "$needed"
if grep -E 'libsecret|libgio|libgobject|libglib|libcurl|libzip' <<<"$needed"; then
  fail "$game records libraries loaded on first use as needed"
fi
loaded=$(ldd "$game")
if grep -E 'libsecret|libgio|libgobject|libcurl|libssl|libnghttp2|libzip|libcrypto' <<<"$loaded"; then
  fail "a library $game needs at start brings libraries loaded on first use"
fi
echo "no libsecret, GIO, GObject, libcurl or libzip at start"
