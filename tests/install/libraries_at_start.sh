#!/usr/bin/env bash
# The game loads libsecret (and GIO and GObject with it) only when a signed-in player's token
# is first kept or read: neither the binary nor anything it needs at start may bring them.
set -euo pipefail
game=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

needed=$(readelf -d "$game" | grep NEEDED) || fail "readelf found no NEEDED entries in $game"
echo "$needed"
if grep -E 'libsecret|libgio|libgobject|libglib' <<<"$needed"; then
  fail "$game records the Secret Service's libraries as needed"
fi
loaded=$(ldd "$game")
if grep -E 'libsecret|libgio|libgobject' <<<"$loaded"; then
  fail "a library $game needs brings the Secret Service's libraries at start"
fi
echo "no libsecret, GIO or GObject at start"
