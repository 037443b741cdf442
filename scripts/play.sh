#!/usr/bin/env bash
# Sets up, builds and starts the game. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLONK_TESTS=OFF -DPLONK_BENCH=OFF >/dev/null
cmake --build build --target plonkaroo
exec build/app/plonkaroo "$@"
