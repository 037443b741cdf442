#!/usr/bin/env bash
# Tests the Windows build (scripts/windows.sh) under Wine:
#  1. every test program of build-windows (ctest runs each under Wine);
#  2. the stored solutions end with the same dumps as on Linux: the level
#     tests of both builds keep their end dumps, which must match byte for
#     byte (LINUX_BUILD, default build-test, holds the Linux tests, and
#     LINUX_BUILD/end-dumps the dumps if its tests already ran);
#  3. the installer installs silently, the installed game runs headless and
#     in a window (under Xvfb), with screenshots of the menu and of a level
#     in build-windows/screens/, and the uninstaller removes it all.
#
#   scripts/windows-test.sh [LINUX_BUILD]
set -euo pipefail
cd "$(dirname "$0")/.."
# Everything runs on one X server of its own: Wine's desktop, started with
# the first program, keeps the display it was started with.
if [ -z "${PLONK_WINDOWS_TEST_X:-}" ]; then
  exec env PLONK_WINDOWS_TEST_X=1 xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$@"
fi
root=$PWD
linux_build=${1:-build-test}
build=$root/build-windows
cache=${XDG_CACHE_HOME:-$HOME/.cache}/plonkaroo-windows
export WINEPREFIX=${PLONK_WINEPREFIX:-$cache/wine}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy PLONK_ASSET_DIR="$root/assets"
log() { printf '== %s\n' "$*"; }
t0=$SECONDS

# One Wine server for the whole run: each program then starts in a fraction
# of a second.
# The tests draw off-screen: their Wine runs without the display (its
# desktop keeps the display it starts with; the installed game's window
# runs below start a server of their own that has it).
start_wine() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  wineserver -p
  # Wine's own services start with the first program and outlive it:
  # started here, they hold no output of ctest's open (which would wait).
  wineboot </dev/null >/dev/null 2>&1
}
trap 'wineserver -k 2>/dev/null || true' EXIT
display=$DISPLAY
unset DISPLAY
start_wine

# ------------------------------------------------------------------- tests
log "Windows tests under Wine"
dumps=$(mktemp -d)
PLONK_KEEP_END_DUMPS="$dumps/windows" ctest --test-dir "$build" -j "$(nproc)" --output-on-failure \
  >"$build/ctest.log" 2>&1 || { grep -E -B2 -A20 'FAILED|\*\*\*' "$build/ctest.log" | head -150; exit 1; }
tail -3 "$build/ctest.log"
log "tests skipped on Windows, and why:"
python3 - "$build/ctest.log" <<'PY'
import re, sys
text = open(sys.argv[1], errors="replace").read()
# gtest prints "FILE:LINE: Skipped", the reason, then "[  SKIPPED ] NAME (N ms)".
skips = re.findall(r": Skipped\n(.*?)\n\[  SKIPPED \] (\S+) \(", text, re.S)
for reason, name in skips:
    print(f"   {name}: {' '.join(reason.split()) or '(no reason)'}")
print(f"   {len(skips)} skipped")
PY

# ------------------------------------------------------ stored solutions
log "stored solutions: Windows' end dumps against Linux'"
# The Linux dumps: kept by an earlier run of the Linux tests (scripts/test.sh
# keeps them in LINUX_BUILD/end-dumps), else made here.
linux_dumps=$root/$linux_build/end-dumps
if [ -z "$(ls "$linux_dumps" 2>/dev/null)" ]; then
  linux_dumps=$dumps/linux
  PLONK_KEEP_END_DUMPS="$linux_dumps" "$root/$linux_build/tests/test_levels" \
    --gtest_filter='Stored/LevelSolution.WinsTheLevel/*' --gtest_brief=1 >"$dumps/linux.log" 2>&1 ||
    { tail -30 "$dumps/linux.log"; exit 1; }
fi
n=$(ls "$linux_dumps" | wc -l)
[ "$n" -gt 0 ] || { echo "no end dumps from the Linux build" >&2; exit 1; }
differ=0
for f in "$linux_dumps"/*.json; do
  name=$(basename "$f")
  if ! cmp -s "$f" "$dumps/windows/$name"; then
    echo "   $name: the Windows game ends differently (or not at all)"
    differ=$((differ + 1))
  fi
done
[ "$differ" -eq 0 ] || { echo "$differ stored solutions end differently on Windows" >&2; exit 1; }
log "  all $n solutions end with the same dump on both"
rm -rf "$dumps"

# --------------------------------------------------------------- installer
export DISPLAY=$display
start_wine
setup=$(ls -t "$build"/plonkaroo-*-setup.exe | head -1)
log "installing $(basename "$setup") silently ($(wc -c <"$setup") bytes)"
drive_c=$WINEPREFIX/drive_c
inst="$drive_c/Program Files/Plonkaroo"
menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Plonkaroo.lnk"
rm -rf "$inst"
wine "$setup" /S
for f in plonkaroo.exe uninstall.exe share/plonkaroo/scenes/scenes.json \
  share/plonkaroo/fonts/NotoSans-Regular.ttf share/plonkaroo/fonts/NotoSansCJKjp-Bold.otf; do
  [ -f "$inst/$f" ] || { echo "the installer did not install $f" >&2; exit 1; }
done
[ -f "$menu" ] || { echo "the installer made no Start-menu entry" >&2; exit 1; }
wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Plonkaroo' /v DisplayVersion |
  grep -q "$(sed -n 's/^project(Plonkaroo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)" ||
  { echo "the installer did not register its uninstaller" >&2; exit 1; }

# The installed game finds its assets and fonts beside itself: no
# PLONK_ASSET_DIR. Its --help reaches the console (here a pipe).
game='C:\Program Files\Plonkaroo\plonkaroo.exe'
wine "$game" --help | grep -q -- '--headless' || { echo "the installed game printed no --help" >&2; exit 1; }
shots=$build/screens
rm -rf "$shots" "$drive_c/plonk-run" && mkdir -p "$shots" "$drive_c/plonk-run"
env -u PLONK_ASSET_DIR wine "$game" --headless --scene 1 --frames 30 \
  --data-dir 'C:\plonk-run\data' --dump 'C:\plonk-run\headless.json'
grep -q '"GameManager"' "$drive_c/plonk-run/headless.json" ||
  { echo "the installed game did not load the level scene headless" >&2; exit 1; }
log "installed game: the level loads headless"

# In a window (Wine's X11 driver on Xvfb), the menu and a level, each at
# 16:9 and 16:10.
window_shot() {
  local name=$1 scene=$2 size=$3 script=$4
  printf '%s\nscreenshot C:\\plonk-run\\%s.png\n' "$script" "$name" >"$drive_c/plonk-run/$name.txt"
  env -u PLONK_ASSET_DIR -u SDL_VIDEODRIVER wine "$game" --fixed-step --size "$size" --scene "$scene" --data-dir "C:\\plonk-run\\data-$name" \
    --script "C:\\plonk-run\\$name.txt" --dump "C:\\plonk-run\\$name.json" ||
    { echo "the installed game failed in a window ($name)" >&2; exit 1; }
  cp "$drive_c/plonk-run/$name.png" "$shots/$name.png"
  echo "   $name: $(grep -o 'RENDER: drawing with [^"]*' "$drive_c/plonk-run/$name.json" | head -1)"
}
window_shot menu-16x9 0 1280x720 'ads ready
wait 1.5'
window_shot menu-16x10 0 1280x800 'ads ready
wait 1.5'
level='ads ready
wait 0.6
wpress -6 -1.82
frames 1
wmove -6.85 -2.634
frames 2
release
wait 0.9'
window_shot level-16x9 1 1280x720 "$level"
window_shot level-16x10 1 1280x800 "$level"
log "installed game: drawn in a window; pictures in $shots"

log "uninstalling"
wine "$inst/uninstall.exe" /S
# The uninstaller goes on from a copy of itself: wait for it to finish.
for _ in $(seq 1 60); do
  [ -e "$inst" ] || [ -e "$menu" ] || break
  sleep 0.5
done
[ ! -e "$inst" ] || { echo "the uninstaller left $inst" >&2; ls -R "$inst" | head >&2; exit 1; }
[ ! -e "$menu" ] || { echo "the uninstaller left the Start-menu entry" >&2; exit 1; }
if wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Plonkaroo' >/dev/null 2>&1; then
  echo "the uninstaller left its registry entry" >&2
  exit 1
fi
rm -rf "$drive_c/plonk-run"
log "Windows build tested in $((SECONDS - t0)) s"
