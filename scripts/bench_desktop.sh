#!/usr/bin/env bash
# What the game costs as a desktop program: starts each given build in a
# window under Xvfb, at rest in the menu, in level 1, in score mode and with
# the fortune wheel open, lets it settle, then samples its CPU use (all
# threads) and resident memory over ten seconds.
# Prints one line per build and scene. Figures, not a test: nothing is asserted.
#
#   scripts/bench_desktop.sh [BINARY...]        (default: build/app/plonkaroo)
#
# Several binaries are measured one after another in the same run, so an old
# and a new build can be compared side by side. Environment:
#   BENCH_SECONDS   sampling time (10)      BENCH_SETTLE  seconds before sampling (3)
#   BENCH_SIZE      window screen, WxH (1280x720)
#   BENCH_DRIVERS   SDL render drivers to try, space-separated ("default": the game's
#                   own choice, e.g. "default software opengl")
#   BENCH_SCENES    what to measure (menu level score wheel)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${BENCH_SECONDS:-10}
settle=${BENCH_SETTLE:-3}
size=${BENCH_SIZE:-1280x720}
read -r -a drivers <<<"${BENCH_DRIVERS:-}"
[ ${#drivers[@]} -eq 0 ] && drivers=("")
read -r -a scenes <<<"${BENCH_SCENES:-menu level score wheel}"
bins=("$@")
[ ${#bins[@]} -eq 0 ] && bins=(build/app/plonkaroo)

for b in "${bins[@]}"; do
  [ -x "$b" ] || { echo "bench_desktop: no executable $b" >&2; exit 2; }
done
command -v Xvfb >/dev/null || { echo "bench_desktop: needs Xvfb (scripts/setup.sh)" >&2; exit 2; }

work=$(mktemp -d)
# The wheel: the daily bonus opened from the menu, then the game left at rest.
cat >"$work/wheel.txt" <<'EOF'
clock 2026-03-02T12:00:00
call DailyBonus.InitializeDailyBonus
wait 600
EOF
xvfb_pid=
game_pid=
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A free display number.
disp=99
while [ -e "/tmp/.X11-unix/X$disp" ] || [ -e "/tmp/.X$disp-lock" ]; do disp=$((disp + 1)); done
Xvfb ":$disp" -screen 0 "${size}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$disp" ] && break; sleep 0.1; done

tick=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
kib() { awk -v k="$2" '$1 == k":" {print $2}' "/proc/$1/status"; }

printf '%-34s %-6s %-10s %8s %8s %9s %9s %7s\n' build scene driver "cpu %" "threads" "rss MB" "peak MB" "start s"
for b in "${bins[@]}"; do
  for scene in "${scenes[@]}"; do
    for drv in "${drivers[@]}"; do
      args=(--data-dir "$work/data-$RANDOM")
      case $scene in
        level) args+=(--scene 1) ;;
        score) args+=(--scene 2) ;;
        wheel) args+=(--script "$work/wheel.txt") ;;
      esac
      env_args=(DISPLAY=":$disp" SDL_AUDIODRIVER=dummy)
      [ -n "$drv" ] && [ "$drv" != default ] && env_args+=(SDL_RENDER_DRIVER="$drv")
      t0=$(date +%s.%N)
      env "${env_args[@]}" "$b" "${args[@]}" >"$work/out.log" 2>&1 &
      game_pid=$!
      # The window's first frame: when it has drawn, the process has mapped a window.
      start=-
      for _ in $(seq 200); do
        if DISPLAY=":$disp" xwininfo -root -tree 2>/dev/null | grep -q '"Plonkaroo"'; then
          start=$(echo "$(date +%s.%N) - $t0" | bc -l | xargs printf '%.2f')
          break
        fi
        kill -0 "$game_pid" 2>/dev/null || break
        sleep 0.02
      done
      sleep "$settle"
      if ! kill -0 "$game_pid" 2>/dev/null; then
        echo "bench_desktop: $b ($scene) exited early:" >&2
        cat "$work/out.log" >&2
        game_pid=
        continue
      fi
      c0=$(cpu_ticks "$game_pid")
      rss_sum=0
      for _ in $(seq "$seconds"); do
        sleep 1
        rss_sum=$((rss_sum + $(kib "$game_pid" VmRSS)))
      done
      c1=$(cpu_ticks "$game_pid")
      threads=$(kib "$game_pid" Threads)
      peak=$(kib "$game_pid" VmHWM)
      kill "$game_pid" 2>/dev/null || true
      wait "$game_pid" 2>/dev/null || true
      game_pid=
      cpu=$(echo "100 * ($c1 - $c0) / $tick / $seconds" | bc -l)
      printf '%-34s %-6s %-10s %8.1f %8s %9.1f %9.1f %7s\n' "$b" "$scene" "${drv:-default}" \
        "$cpu" "$threads" "$(echo "$rss_sum / $seconds / 1024" | bc -l)" \
        "$(echo "$peak / 1024" | bc -l)" "$start"
    done
  done
done
