#!/usr/bin/env bash
# Fuzzes the game's input readers with libFuzzer (clang, ASan + UBSan).
#
#   scripts/fuzz.sh TARGET SECONDS     fuzz one target for that long
#   scripts/fuzz.sh --runs N           every target, N executions each (the
#                                      short run of scripts/test.sh)
#
# Targets: prefs_fuzz progress_fuzz script_fuzz settings_fuzz template_fuzz
# level_code_fuzz layout_fuzz
# (see fuzz/). settings_fuzz takes inputs up to 512 KB, so that its deeply
# nested and very long seeds are read whole; the others up to 64 KB.
# Each starts from its seed corpus in fuzz/corpus/TARGET; what a long run
# learns is kept in build-fuzz/corpus/TARGET, and a finding is written to
# build-fuzz/findings/ (the run then fails and prints how to replay it).
set -euo pipefail
cd "$(dirname "$0")/.."

targets=(prefs_fuzz progress_fuzz script_fuzz settings_fuzz template_fuzz level_code_fuzz layout_fuzz)
usage() {
  echo "usage: scripts/fuzz.sh TARGET SECONDS | scripts/fuzz.sh --runs N" >&2
  echo "targets: ${targets[*]}" >&2
  exit 2
}
[ $# -eq 2 ] || usage
if [ "$1" = "--runs" ]; then
  chosen=("${targets[@]}")
  limit=(-runs="$2")
else
  [[ " ${targets[*]} " == *" $1 "* ]] || usage
  [[ "$2" =~ ^[0-9]+$ ]] || usage
  chosen=("$1")
  limit=(-max_total_time="$2")
fi

CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPLONK_FUZZ=ON -DPLONK_TESTS=OFF -DPLONK_BENCH=OFF >/dev/null
cmake --build build-fuzz --target "${chosen[@]}"

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export PLONK_ASSET_DIR="$PWD/assets"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_OPTIONS=detect_leaks=1
mkdir -p build-fuzz/findings
for t in "${chosen[@]}"; do
  work="build-fuzz/corpus/$t"
  mkdir -p "$work"
  echo "== $t (${limit[*]})"
  max_len=65536
  [ "$t" = settings_fuzz ] && max_len=524288
  if ! build-fuzz/fuzz/"$t" "${limit[@]}" -max_len="$max_len" -timeout=20 -rss_limit_mb=4096 \
      -print_final_stats=1 -artifact_prefix="build-fuzz/findings/$t-" \
      "$work" "fuzz/corpus/$t" 2> "build-fuzz/$t.log"; then
    tail -n 40 "build-fuzz/$t.log"
    echo "$t: finding kept in build-fuzz/findings/ (replay: build-fuzz/fuzz/$t FILE)" >&2
    exit 1
  fi
  grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "build-fuzz/$t.log" || true
done
