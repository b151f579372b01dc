#!/usr/bin/env bash
# Shared helpers of the whole-program measurements: an X server with a window manager of its own, a
# fresh per-user folder with the language already chosen, the program started in it and the time
# its main window was up (the ready file it writes when its message loop starts).
set -euo pipefail

# lw_x_start [XVFB OPTIONS...]: an X server of its own on a free display (Xvfb picks it), 1600x1000,
# and openbox; DISPLAY is set, LW_X_PIDS holds what to stop.
lw_x_start() {
  local fifo
  fifo="$(mktemp -u)"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp "$@" 3>"$fifo" >/dev/null 2>&1 &
  LW_X_PIDS="$!"
  local num
  read -r -t 20 num <"$fifo" || { echo "Xvfb did not start" >&2; rm -f "$fifo"; return 1; }
  rm -f "$fifo"
  export DISPLAY=":$num"
  openbox >/dev/null 2>&1 &
  LW_X_PIDS="$LW_X_PIDS $!"
  sleep 0.5
}

lw_x_stop() {
  for p in ${LW_X_PIDS:-}; do kill "$p" 2>/dev/null || true; done
}

# lw_home BINARY DIR: a per-user folder after a first start that took the language chooser's
# proposal (English) and quit at once: the starts that follow ask nothing.
lw_home() {
  local bin="$1" home="$2"
  mkdir -p "$home/data" "$home/tmp" "$home/runtime"
  chmod 700 "$home/runtime"
  : >"$home/answers"
  HOME="$home" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/runtime" TMPDIR="$home/tmp" LANG=C \
    LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=offscreen LW_TEST_PROMPTER_SCRIPT="$home/answers" \
    LW_TEST_QUIT_AFTER_MS=300 "$bin" >/dev/null 2>&1 || true
}

# lw_start BINARY HOME READYFILE [args...]: the program in the background; LW_APP_PID is its pid.
# Its message boxes take their default answers (the stylus notice would stand in front otherwise).
lw_start() {
  local bin="$1" home="$2" ready="$3"
  shift 3
  rm -f "$ready"
  HOME="$home" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/runtime" TMPDIR="$home/tmp" LANG=C \
    LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb LW_TEST_READY_FILE="$ready" LW_TEST_PROMPTER_SCRIPT="$home/answers" \
    "$bin" "$@" >"$home/stdout.log" 2>"$home/stderr.log" &
  LW_APP_PID=$!
}

# lw_wait_file FILE SECONDS: waits for the file; false when the time is up.
lw_wait_file() {
  local end=$(($(date +%s) + $2))
  while [ ! -e "$1" ]; do
    [ "$(date +%s)" -ge "$end" ] && return 1
    sleep 0.02
  done
}

# lw_cpu_ticks PID: user + system clock ticks of the process, all its threads (/proc/PID/stat).
lw_cpu_ticks() {
  awk '{ print $14 + $15 }' "/proc/$1/stat"
}

# lw_main_window: the main window's id (its caption names the artwork and its zoom).
lw_main_window() {
  xdotool search --sync --onlyvisible --name " Zoom " | head -1
}
