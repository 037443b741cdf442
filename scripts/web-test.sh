#!/usr/bin/env bash
# The browser test: builds the web version (scripts/web.sh; the libraries
# come from its cache after the first run), serves it on 127.0.0.1 and plays
# it in headless Chromium (tests/web/run_test.py). Needs the desktop game for
# its reference pictures: the first argument (default build-test's).
set -euo pipefail
cd "$(dirname "$0")/.."
game=${1:-build-test/app/plonkaroo}
t0=$SECONDS
scripts/web.sh
echo "== web build took $((SECONDS - t0)) s"
echo "== browser test (screenshots in build-web-test/)"
python3 tests/web/run_test.py --site build-web --game "$game" --out build-web-test
