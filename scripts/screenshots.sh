#!/usr/bin/env bash
# Renews the README's pictures of the game (docs/screenshots/): headless runs
# of the game, each playing a short script and writing its last frame as PNG.
#
#   scripts/screenshots.sh [BINARY]      (default: build/app/plonkaroo, built
#                                         as scripts/play.sh builds it)
# Environment: SHOTS_SIZE, the pictures' size (800x450).
#
# The runs are headless, so they repeat frame for frame: the same build makes
# the same pictures. Each run has a fresh data folder (a first start).
set -euo pipefail
cd "$(dirname "$0")/.."

game=${1:-}
if [ -z "$game" ]; then
  scripts/setup.sh
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLONK_TESTS=OFF \
    -DPLONK_BENCH=OFF >/dev/null
  cmake --build build --target plonkaroo
  game=build/app/plonkaroo
fi
[ -x "$game" ] || { echo "screenshots: no executable $game" >&2; exit 2; }
size=${SHOTS_SIZE:-800x450}
out=docs/screenshots
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export PLONK_ASSET_DIR=${PLONK_ASSET_DIR:-$PWD/assets}

# The ball waits at (-6, -1.82) a little over half a second after the start.
pull_far='wpress -6 -1.82
frames 1
wmove -6.85 -2.634
frames 2
release'

# shot NAME SCENE SCRIPT: plays SCRIPT in SCENE and keeps the last frame
# (in the language $lang when it is set).
lang=
shot() {
  local name=$1 scene=$2
  printf '%s\nscreenshot %s\n' "$3" "$work/$name.png" >"$work/$name.txt"
  "$game" --headless --size "$size" --scene "$scene" --data-dir "$work/data-$name" \
    --script "$work/$name.txt" ${lang:+--lang "$lang"}
  cp "$work/$name.png" "$out/$name.png"
  echo "$out/$name.png: $(stat -c %s "$out/$name.png") bytes"
}

shot menu 0 'wait 1.5'
# Mid-flight, the trail of the shot behind the ball.
shot level 1 "wait 0.6
$pull_far
wait 0.9"
# The second ball in the band, aimed, with the first shot's trail still drawn.
shot score Score "wait 0.6
$pull_far
wait 4.5
wpress -6 -1.82
frames 1
wmove -6.7 -2.3
frames 20"
shot wheel 0 'frames 1
click Menu/DailyBonusButton
wait 1.5'
# The game in two of its languages: the menu in Japanese, a level's goal
# line in Arabic.
lang=ja shot menu-ja 0 'wait 1.5'
lang=ar shot level-ar 1 'wait 1.2'
