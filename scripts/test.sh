#!/usr/bin/env bash
# Sets up, builds and tests with both compilers, then proves the campaign:
#  1. build-test: GCC, optimised (RelWithDebInfo) with AddressSanitizer and
#     UBSan, -Werror; every test runs here, the stored solutions included,
#     so faults that only the optimiser brings out are caught.
#  2. build-verify: clang, optimised (Release), -Werror, everything built
#     (tests too); it runs the level verifier, which plays every level
#     through many thousands of throws, and makes the package.
# The fast tests run before the verifier, so a broken change fails early.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# ---- the browser build's libraries build in the background meanwhile
# (minutes on a cold cache, mostly SDL's one-core configure; seconds cached).
web_libs_log=$(mktemp)
scripts/web.sh --libs >"$web_libs_log" 2>&1 &
web_libs=$!
# ----

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export PLONK_ASSET_DIR="$PWD/assets"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"

echo "== GCC, optimised, sanitizers: build and tests"
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLONK_SANITIZE=ON \
  -DPLONK_WERROR=ON >/dev/null
cmake --build build-test
ctest --test-dir build-test --output-on-failure -j "$(nproc)" "$@"

echo "== clang, optimised: build (everything)"
# A build folder made by another compiler is started afresh.
if [ -f build-verify/CMakeCache.txt ] &&
  ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' build-verify/CMakeCache.txt; then
  rm -rf build-verify/CMakeCache.txt build-verify/CMakeFiles
fi
cmake -S . -B build-verify -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=Release \
  -DPLONK_WERROR=ON -DPLONK_BENCH=OFF >/dev/null
cmake --build build-verify

echo "== level verifier (table, chart, contact sheet and replays in build-verify/verify)"
build-verify/tools/verifier/plonk_verify --threads "$(nproc)" --out build-verify/verify
# The workshop's example levels, proven as the workshop proves them; like
# everything above, each gets the second look for resting balls.
workshop_files=()
for f in assets/workshop/examples/*.json; do workshop_files+=(--workshop "$f"); done
build-verify/tools/verifier/plonk_verify --threads "$(nproc)" --out build-verify/verify-workshop \
  --no-pictures "${workshop_files[@]}"

# ---- the installed game: the .deb is made, unpacked into a temporary root
# and the game run from there, with no PLONK_ASSET_DIR, so an install that
# cannot find its assets fails here.
echo "== package: build the .deb, install it into a temporary root, run it there"
cmake --build build-verify --target plonkaroo plonk_icons
(cd build-verify && cpack -G DEB >/dev/null)
deb=$(ls -t build-verify/plonkaroo_*.deb | head -1)
root=$(mktemp -d)
dpkg-deb -x "$deb" "$root"
appstreamcli validate --no-net "$root"/usr/share/metainfo/com.example.plonkaroo.metainfo.xml
desktop-file-validate "$root"/usr/share/applications/com.example.plonkaroo.desktop
(cd "$root" && env -u PLONK_ASSET_DIR "$root/usr/bin/plonkaroo" --headless --scene 1 \
  --frames 30 --data-dir "$root/data" --dump "$root/run.json")
if ! grep -q '"GameManager"' "$root/run.json"; then
  echo "the installed game ($deb) did not load the level scene" >&2
  exit 1
fi
echo "installed from $deb: the level loads"
rm -rf "$root"

# ---- crash consistency: saving runs, and runs playing the rewards (spins, a
# video, a staked win), killed with SIGKILL at many moments; the save files
# must stay whole, keep everything saved before, and the coins add up.
echo "== crash test"
build-test/tools/crashtest/plonk_crashtest --runs 200
# ----

# ---- fuzz targets: a short, fixed number of executions of each (longer runs:
# scripts/fuzz.sh TARGET SECONDS).
echo "== fuzz targets, short run"
scripts/fuzz.sh --runs 1000
# ----

# ---- the browser test: the web build served on 127.0.0.1, played in headless
# Chromium (its libraries were built in the background above).
wait "$web_libs" || { cat "$web_libs_log"; exit 1; }
cat "$web_libs_log" && rm -f "$web_libs_log"
scripts/web-test.sh build-test/app/plonkaroo
# ----
