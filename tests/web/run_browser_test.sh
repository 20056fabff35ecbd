#!/usr/bin/env bash
# ctest's entry to browser_test.mjs: NODE DIST SERVER SCREENSHOT_DIR. Exits 77 (skipped) when
# something the test needs is not there.
set -euo pipefail
node=$1 dist=$2 server=$3 shots=$4
here="$(cd "$(dirname "$0")" && pwd)"
chromium=${CHROMIUM:-/usr/bin/chromium}
for need in "$dist/index.html" "$chromium" "$here/node_modules/puppeteer-core"; do
  [ -e "$need" ] || { echo "skipped: $need is missing (tools/build_web.sh; npm ci in tests/web)"; exit 77; }
done
exec "$node" "$here/browser_test.mjs" --dist "$dist" --server "$server" --chromium "$chromium" \
  --screenshots "$shots"
