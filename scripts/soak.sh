#!/usr/bin/env bash
# Soak: plays THROWS scripted throws (default 10000) across the campaign in
# one headless process of the AddressSanitizer build, and prints the
# process's memory at the start, the middle and the end, so a slow leak
# shows. Not part of scripts/test.sh: it takes a while.
#
#   scripts/soak.sh [THROWS]
#
# The throws are the stored winning scripts of tests/levels/data, level
# after level and round again; each level is entered afresh (the "Level"
# preference, then a scene load), so scenes, pop-ups and the save files are
# made and destroyed thousands of times. With one process the random targets
# differ from the stored runs, so levels are won and lost alike.
set -euo pipefail
cd "$(dirname "$0")/.."
throws=${1:-10000}
[[ "$throws" =~ ^[0-9]+$ ]] && [ "$throws" -ge 2 ] || { echo "usage: scripts/soak.sh [THROWS]" >&2; exit 2; }

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPLONK_SANITIZE=ON -DPLONK_WERROR=ON >/dev/null
cmake --build build-test --target plonkaroo

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
script="$work/soak.txt"
mid=$((throws / 2))

# The script: the stored solutions in level order, repeated until enough
# throws; marker dumps at the start, the middle and the end.
count=0 levels=0
{
  echo "frames 1"
  echo "dump $work/mark-start.json"
  while [ "$count" -lt "$throws" ]; do
    for f in $(ls tests/levels/data/level*_seed*.txt | sort -V); do
      [ "$count" -lt "$throws" ] || break
      grep -m1 '^pref Level' "$f"
      echo "call ScoreManager.WinningScreen"
      echo "frames 1"
      while IFS= read -r line; do
        case "$line" in
          "pref Level"* | expect*) ;;
          release)
            echo "$line"
            count=$((count + 1))
            if [ "$count" -eq "$mid" ]; then echo "dump $work/mark-middle.json"; fi
            [ "$count" -lt "$throws" ] || break
            ;;
          *) echo "$line" ;;
        esac
      done < "$f"
      levels=$((levels + 1))
    done
  done
  echo "wait 6"
  echo "dump $work/mark-end.json"
  echo "wait 30"
} > "$script"
echo "soak: $throws throws over $levels level starts ($(grep -c . "$script") script lines)"

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export PLONK_ASSET_DIR="$PWD/assets"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# A small quarantine keeps freed memory from hiding the trend; leaks are
# reported at exit.
export ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=16
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"

start=$(date +%s)
build-test/app/plonkaroo --headless --scene 1 --seed 1 --data-dir "$work/data" \
  --script "$script" > "$work/out.txt" 2>&1 &
pid=$!

mem() {  # resident and peak memory of the run, in MB
  awk '/^VmRSS/ {r=$2} /^VmHWM/ {h=$2} END {printf "RSS %.1f MB (peak %.1f MB)", r/1024, h/1024}' \
    "/proc/$pid/status" 2>/dev/null || echo "(process gone)"
}
for mark in start middle end; do
  case $mark in start) n=0 ;; middle) n=$mid ;; end) n=$throws ;; esac
  while [ ! -s "$work/mark-$mark.json" ] && kill -0 "$pid" 2>/dev/null; do sleep 0.05; done
  [ -s "$work/mark-$mark.json" ] || break
  printf "soak: %-6s after %5d throws, %4ds: %s\n" "$mark" "$n" $(($(date +%s) - start)) "$(mem)"
done
status=0
wait "$pid" || status=$?
grep -E 'ERROR|runtime error|LeakSanitizer' "$work/out.txt" | head -20 || true
echo "soak: exit status $status after $(($(date +%s) - start)) s"
exit "$status"
