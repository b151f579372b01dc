#!/usr/bin/env bash
# Warm start to a usable window: the program started five times in one per-user folder (the first
# start beforehand makes the folder, and is not counted), the seconds from the launch to its main
# window up with the message loop running; prints each and the median. Every start is filmed with a
# screenshot every 100 ms until a second after the window is up (a white X root, so that any black
# on the screen is the program's), and a shot with a black area of more than 1 % of the screen
# is reported as a black frame with its file name. The program's own start-up times (the debug
# console's "Start-up:" line: each stage with its processor time) of the median start follow.
#   bench/startup_time.sh build/bin/lumiwash [output folder]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/app_session.sh"
bin="$(realpath "$1")"
out="$(realpath -m "${2:-build/artifacts/startup}")"
rm -rf "$out"
mkdir -p "$out"
home="$(mktemp -d)"
trap 'kill "${LW_APP_PID:-0}" 2>/dev/null || true; lw_x_stop; rm -rf "$home"' EXIT

lw_x_start -wr
lw_home "$bin" "$home"
export LW_TEST_QUIT_AFTER_MS=1500

# The share of pure black (every channel below 12) of a screenshot, in per cent.
black_share() {
  convert "$1" -colorspace gray -threshold 4.7% -negate -format '%[fx:mean*100]' info:
}

# A first start on the screen too (its data and caches are made): the measured ones follow.
lw_start "$bin" "$home" "$home/ready"
wait "$LW_APP_PID" || true

times=()
runs=()
black=0
for run in 1 2 3 4 5; do
  shots="$out/run$run"
  mkdir -p "$shots"
  export LW_TEST_CONSOLE_DUMP="$out/console$run.txt"
  t0=$(date +%s.%N)
  lw_start "$bin" "$home" "$home/ready"
  k=0
  ready_at=""
  while kill -0 "$LW_APP_PID" 2>/dev/null; do
    import -window root "$shots/$(printf %03d $k).png" 2>/dev/null || true
    k=$((k + 1))
    if [ -z "$ready_at" ] && [ -e "$home/ready" ]; then
      ready_at=$(stat -c %.9Y "$home/ready")
    fi
    sleep 0.1
  done
  wait "$LW_APP_PID" || true
  [ -n "$ready_at" ] || { echo "start $run: the window never came up" >&2; exit 1; }
  t=$(awk -v a="$t0" -v b="$ready_at" 'BEGIN { printf "%.2f", b - a }')
  times+=("$t")
  runs+=("$t $run")
  for f in "$shots"/*.png; do
    s=$(black_share "$f")
    if awk -v s="$s" 'BEGIN { exit !(s > 1.0) }'; then
      echo "black frame: $f ($s % of the screen)"
      black=$((black + 1))
    fi
  done
  echo "start $run: ${t} s to the window ($k screenshots)"
done
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 3p)
median_run=$(printf '%s\n' "${runs[@]}" | sort -n | sed -n 3p | cut -d' ' -f2)
echo "start-up stages of the median start (ms since the process began; +ms of the stage; processor ms):"
grep -o 'Start-up: .*' "$out/console$median_run.txt" | sed 's/^Start-up: /  /; s/), /)\n  /g' || true
echo "median warm start: $median s over 5 starts; black frames: $black (load: $(cut -d' ' -f1-3 /proc/loadavg))"
