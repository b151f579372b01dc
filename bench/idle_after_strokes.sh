#!/usr/bin/env bash
# The program at rest after painting: five strokes on the default paper, then the processor time the
# whole process (all threads, /proc) takes over 10 s once 60 s have passed since the last stroke,
# with nothing touched (no Dry-to-touch). Prints the cores used and writes a screenshot of the rested
# window beside the log.
#   bench/idle_after_strokes.sh build/bin/lumiwash [output folder]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/app_session.sh"
bin="$(realpath "$1")"
out="$(realpath -m "${2:-build/artifacts}")"
mkdir -p "$out"
home="$(mktemp -d)"
trap 'kill "${LW_APP_PID:-0}" 2>/dev/null || true; lw_x_stop; rm -rf "$home"' EXIT

lw_x_start
lw_home "$bin" "$home"
# No start page: it would stand over the canvas and take the strokes.
export LW_TEST_NO_START_PAGE=1
lw_start "$bin" "$home" "$home/ready"
lw_wait_file "$home/ready" 120 || { echo "the main window never came up" >&2; exit 1; }
sleep 3
win="$(lw_main_window)"
eval "$(xdotool getwindowgeometry --shell "$win")"
# Five strokes across the middle of the canvas, 20 px apart, each a slow drag.
for i in 0 1 2 3 4; do
  y=$((Y + HEIGHT / 2 - 40 + i * 20))
  x0=$((X + WIDTH / 4)) x1=$((X + WIDTH / 2))
  xdotool mousemove "$x0" "$y" mousedown 1
  for s in $(seq 0 20); do xdotool mousemove $((x0 + (x1 - x0) * s / 20)) "$y"; sleep 0.03; done
  xdotool mouseup 1
  sleep 0.5
done
# The pointer rests outside the window.
xdotool mousemove 1590 990
sleep 60
t0=$(lw_cpu_ticks "$LW_APP_PID")
sleep 10
t1=$(lw_cpu_ticks "$LW_APP_PID")
hz=$(getconf CLK_TCK)
cores=$(awk -v a="$t0" -v b="$t1" -v hz="$hz" 'BEGIN { printf "%.3f", (b - a) / hz / 10 }')
import -window root "$out/idle-after-strokes.png"
echo "cores over 10 s, 60 s after the last of five strokes: $cores (load: $(cut -d' ' -f1-3 /proc/loadavg))"
# On a loaded machine the simulation steps fewer frames a second and the paint takes longer to come
# to rest: when it was not at rest yet, 10 s windows follow until it is (at most 5 minutes).
after=70
while awk -v c="$cores" 'BEGIN { exit !(c >= 0.05) }' && [ "$after" -lt 300 ]; do
  t0=$(lw_cpu_ticks "$LW_APP_PID")
  sleep 10
  t1=$(lw_cpu_ticks "$LW_APP_PID")
  cores=$(awk -v a="$t0" -v b="$t1" -v hz="$hz" 'BEGIN { printf "%.3f", (b - a) / hz / 10 }')
  after=$((after + 10))
  echo "  ${after} s after: $cores cores"
done
