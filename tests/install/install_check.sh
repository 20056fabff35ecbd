#!/usr/bin/env bash
# The game as players get it: installed into a temp prefix that is then moved elsewhere, its
# desktop entry and AppStream metadata validated, the installed binary started from outside the
# source tree until it has written its first save, and the Debian package built, inspected and
# unpacked and started the same way; the build tree's game still runs as it is.
#     install_check.sh <build folder> <source folder> <app id>
set -euo pipefail
build=$(realpath "$1")
source=$(realpath "$2")
app_id=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
need() {
  command -v "$1" >/dev/null || fail "$1 is missing (package $2)"
}
need desktop-file-validate desktop-file-utils
need appstreamcli appstream
need dpkg-shlibdeps dpkg-dev
need file file
need python3 python3

# A pack that only this copy of the resources has.
add_marker_pack() {
  mkdir "$1/image_packs/starter-install-check"
  cp "$source/docs/screenshots/level01_duck_540x960.png" "$1/image_packs/starter-install-check/"
}

# Starts <binary> in a fresh per-user folder until the first save appears, ends it the way a
# window close does, and checks that the save lists <pack id> as active: the game read the
# resources beside it, wherever they were put.
start_game() {
  local binary=$1 pack=$2 home
  home=$(mktemp -d "$work/home.XXXX")
  (cd "$home" && exec env HOME="$home" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
    XDG_CONFIG_HOME="$home/config" "$binary" >"$home/log" 2>&1) &
  local pid=$!
  local save="$home/data/Quillory/Marbleton/marbleton_save.json"
  for _ in $(seq 600); do
    [ -s "$save" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  sleep 0.5  # a few frames more
  kill -TERM "$pid" 2>/dev/null || true
  local status=0
  wait "$pid" || status=$?
  [ -s "$save" ] || { cat "$home/log" >&2; fail "$binary wrote no save"; }
  [ "$status" -eq 0 ] || { cat "$home/log" >&2; fail "$binary ended with status $status"; }
  python3 - "$save" "$pack" <<'EOF' || fail "$binary did not find its packs"
import json, sys
active = json.load(open(sys.argv[1]))["active_pack_ids"]
print("active packs:", active)
sys.exit(0 if sys.argv[2] in active else 1)
EOF
}

echo "== cmake --install"
cmake --install "$build" --prefix "$work/first" >/dev/null
mv "$work/first" "$work/prefix"  # the install must not depend on where it was made
prefix=$work/prefix
for f in bin/marbleton share/marbleton/image_packs/default \
  "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml" \
  "share/icons/hicolor/scalable/apps/$app_id.svg" "share/icons/hicolor/48x48/apps/$app_id.png" \
  share/doc/marbleton/copyright; do
  [ -e "$prefix/$f" ] || fail "install lacks $f"
done
file "$prefix/share/icons/hicolor/48x48/apps/$app_id.png" | grep -q "PNG image data, 48 x 48" ||
  fail "the 48x48 icon is not a 48x48 PNG"

echo "== desktop-file-validate, appstreamcli validate"
desktop-file-validate "$prefix/share/applications/$app_id.desktop"
appstreamcli validate --no-net --strict "$prefix/share/metainfo/$app_id.metainfo.xml"
appstreamcli validate-tree --no-net "$prefix"
# Nothing in the metadata points at a web address the project does not have yet.
! grep -q "https\?://" "$prefix/share/metainfo/$app_id.metainfo.xml" ||
  fail "the metadata names a web address"
grep -q "<project_license>MIT</project_license>" "$prefix/share/metainfo/$app_id.metainfo.xml" ||
  fail "the metadata does not give the MIT licence"

echo "== the installed game, started from $work"
add_marker_pack "$prefix/share/marbleton"
start_game "$prefix/bin/marbleton" starter-install-check

echo "== cpack -G DEB"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >/dev/null
deb=$(ls "$work"/package/*.deb)
dpkg-deb -I "$deb"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2 libgles2 libzip fonts-dejavu-core libsecret-1-0 libsodium23 libcurl4 \
  libsdl2-image-2.0-0 libturbojpeg0 libwebp7; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
dpkg-deb -c "$deb" >"$work/contents"
grep -q "./usr/share/metainfo/$app_id.metainfo.xml" "$work/contents" || fail "no metainfo"
grep -q "./usr/share/doc/marbleton/copyright" "$work/contents" || fail "no copyright file"
dpkg-deb -x "$deb" "$work/unpacked"
add_marker_pack "$work/unpacked/usr/share/marbleton"
start_game "$work/unpacked/usr/bin/marbleton" starter-install-check

echo "== the build tree's game, started from $work"
start_game "$build/marbleton" starter-ocean
echo "install and package: ok"
