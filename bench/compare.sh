#!/usr/bin/env bash
# Runs two builds' plonk_frame_bench in turn (before, after, before, after...)
# on this machine and prints each figure's median from both, with the bare
# programs' figures beside them.
#
#   bench/compare.sh BEFORE/plonk_frame_bench AFTER/plonk_frame_bench [TURNS] [bench args...]
set -euo pipefail
before=$1 after=$2 turns=${3:-3}
shift $(( $# < 3 ? $# : 3 ))
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for ((i = 0; i < turns; i++)); do
  "$before" "$@" | grep '^= ' >>"$out/before"
  "$after" "$@" | grep '^= ' >>"$out/after"
done
python3 - "$out/before" "$out/after" <<'PY'
import statistics, sys
def read(path):
    rows = {}
    for line in open(path):
        name, unit, game, bare = line[2:].rstrip("\n").split("|")
        r = rows.setdefault(name, {"unit": unit, "game": [], "bare": []})
        r["game"].append(float(game)); r["bare"].append(float(bare))
    return rows
b, a = read(sys.argv[1]), read(sys.argv[2])
key = lambda n: n.split(" (")[0]
bk = {key(n): v for n, v in b.items()}
print(f"{'figure':<48} {'before':>10} {'after':>10} {'bare':>10} {'before/bare':>12} {'after/bare':>11}")
for name, r in a.items():
    old = bk.get(key(name))
    med = statistics.median
    bare = med(r["bare"] + (old["bare"] if old else []))
    og = med(old["game"]) if old else float("nan")
    ag = med(r["game"])
    u = r["unit"]
    print(f"{name:<48} {og:>7.2f} {u} {ag:>7.2f} {u} {bare:>7.2f} {u} {og / bare:>11.2f}x {ag / bare:>10.2f}x")
PY
