#!/usr/bin/env bash
# Builds the libFuzzer targets (the "fuzz" preset) and runs each for a bounded time from its
# seed folders. An input that crashes a target is kept in tests/fixtures/fuzz_found/<target>/,
# where the unit tests replay it for ever after; the run then fails.
# FUZZ_SECONDS sets the time per target (default 60).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-60}"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

# The fixture folder of each target's inputs (seeds and findings share the name).
fixture_name() {
  case "$1" in
    save_file|account_file|json_text) echo json ;;
    image_decode) echo image ;;
    zip_reader) echo zip ;;
    *) echo "$1" ;;
  esac
}

seeds_for() {
  local name
  name=$(fixture_name "$1")
  [ "$name" = json ] && echo tests/fixtures/json_parsing
  echo "tests/fixtures/fuzz_seeds/$name"
}

status=0
for binary in build/fuzz/tests/fuzz/fuzz_*; do
  name="${binary##*/fuzz_}"
  corpus="build/fuzz/corpus/$name"
  found="tests/fixtures/fuzz_found/$(fixture_name "$name")"
  mkdir -p "$corpus" "$found"
  seeds=()
  for folder in $(seeds_for "$name") "$found"; do
    [ -d "$folder" ] && seeds+=("$folder")
  done
  echo "== fuzz $name: ${seconds}s =="
  if ! ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 "$binary" -max_total_time="$seconds" \
      -rss_limit_mb=2048 -timeout=10 -max_len=65536 -print_final_stats=1 \
      -artifact_prefix="$found/" "$corpus" "${seeds[@]}" 2>"build/fuzz/$name.log"; then
    tail -40 "build/fuzz/$name.log"
    echo "fuzz $name: finding kept in $found" >&2
    status=1
  else
    grep -E "^stat::number_of_executed_units|Done [0-9]+ runs" "build/fuzz/$name.log" | tail -1 || true
  fi
done
exit $status
