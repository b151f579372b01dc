#!/usr/bin/env bash
# The start as the user sees it: from the launch until the canvas takes the first stroke. Each run
# launches the program in one warm per-user folder (a first start beforehand makes the folder and
# its caches, and is not counted) on the default 1024 x 768 paper, with no start page, and drags
# the mouse across the canvas every 100 ms from the moment its window shows until a stroke starts.
# Per run: the seconds from the process's start to the stroke, the processor seconds (all threads)
# spent until then, and the cores the program takes over the 2 s after it (the brush's paint still
# moves there) and over 2 s once 10 s have passed without input. Prints the medians.
#   bench/start_to_stroke.sh build/bin/lumiwash [runs (5)]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/app_session.sh"
bin="$(realpath "$1")"
runs="${2:-5}"
home="$(mktemp -d)"
trap 'kill "${LW_APP_PID:-0}" 2>/dev/null || true; wait "${LW_APP_PID:-0}" 2>/dev/null || true; lw_x_stop; rm -rf "$home"' EXIT

lw_x_start
lw_home "$bin" "$home"
export LW_TEST_NO_START_PAGE=1
export LW_TEST_QUIT_FILE="$home/quit"
export LW_TEST_FIRST_STROKE_FILE="$home/stroke"
hz=$(getconf CLK_TCK)

# cores PID SECONDS: the cores the process takes over the next SECONDS.
cores() {
  local t0 t1
  t0=$(lw_cpu_ticks "$1")
  sleep "$2"
  t1=$(lw_cpu_ticks "$1")
  awk -v a="$t0" -v b="$t1" -v hz="$hz" -v s="$2" 'BEGIN { printf "%.3f", (b - a) / hz / s }'
}

# one_start: launches, strokes once the window shows, sets WALL and CPU (s); leaves the program
# running (LW_APP_PID).
one_start() {
  rm -f "$home/stroke" "$home/quit"
  lw_start "$bin" "$home" "$home/ready"
  local win="" end=$(($(date +%s) + 120))
  while [ ! -e "$home/stroke" ]; do
    [ "$(date +%s)" -ge "$end" ] && { echo "no stroke within 120 s" >&2; return 1; }
    kill -0 "$LW_APP_PID" 2>/dev/null || { echo "the program ended" >&2; return 1; }
    if [ -z "$win" ]; then
      win="$(xdotool search --onlyvisible --name " Zoom " 2>/dev/null | head -1 || true)"
      [ -z "$win" ] && { sleep 0.02; continue; }
    fi
    eval "$(xdotool getwindowgeometry --shell "$win")"
    local x=$((X + WIDTH / 2 - 120)) y=$((Y + HEIGHT / 2))
    xdotool mousemove "$x" "$y" mousedown 1 mousemove $((x + 40)) "$y" mousemove $((x + 80)) "$y" \
      mouseup 1 2>/dev/null || true
    sleep 0.1
  done
  xdotool mousemove 1590 990
  local ms cpu
  read -r ms cpu <"$home/stroke"
  WALL=$(awk -v m="$ms" 'BEGIN { printf "%.2f", m / 1000 }')
  CPU=$(awk -v c="$cpu" 'BEGIN { printf "%.2f", c / 1000 }')
}

# The first start on the screen makes what a warm start finds ready; not counted.
one_start
: >"$home/quit"
wait "$LW_APP_PID" || true

walls=() cpus=() after=() rest=()
for run in $(seq 1 "$runs"); do
  one_start
  wall=$WALL cpu=$CPU
  a=$(cores "$LW_APP_PID" 2)
  sleep 8
  r=$(cores "$LW_APP_PID" 2)
  : >"$home/quit"
  wait "$LW_APP_PID" || true
  walls+=("$wall") cpus+=("$cpu") after+=("$a") rest+=("$r")
  echo "run $run: stroke taken ${wall} s after the launch, ${cpu} processor-s; cores 0-2 s after it: $a, 10-12 s: $r"
done
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
echo "median over $runs starts: launch to first stroke $(median "${walls[@]}") s, $(median "${cpus[@]}") processor-s;" \
  "cores 10-12 s after the stroke $(median "${rest[@]}") (load: $(cut -d' ' -f1-3 /proc/loadavg))"
