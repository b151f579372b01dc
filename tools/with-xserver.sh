#!/usr/bin/env bash
# Runs a command on an X server of its own (Xvfb, 1600 x 1000, 24 bits), and stops the server after
# it. The window tests run in parallel: on one shared screen a window of one test covers the canvas
# another reads back, or takes the keyboard focus another is waiting for.
# Usage: with-xserver.sh COMMAND [ARG...]; the exit code is the command's.
set -uo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/session-bus.sh"
dir="$(mktemp -d "${TMPDIR:-/tmp}/lw-xserver.XXXXXX")"
server=0
stop() {
  stop_session_bus
  if [ "$server" -gt 0 ]; then
    # Xvfb can miss a TERM that lands just before it goes back to waiting for clients (seen on a
    # loaded machine: the server slept on, and the test's run hung until its time-out); it gets five
    # seconds, then KILL.
    kill "$server" 2>/dev/null
    for _ in $(seq 1 250); do kill -0 "$server" 2>/dev/null || break; sleep 0.02; done
    kill -KILL "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
  rm -rf "$dir"
}
trap stop EXIT
trap 'exit 143' TERM INT
# -displayfd: the server takes the first free display number itself and writes it when it listens,
# so parallel starts never race for the same number.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$dir/display" >/dev/null 2>"$dir/log" &
server=$!
for _ in $(seq 1 1500); do
  if grep -q . "$dir/display" 2>/dev/null; then break; fi
  if ! kill -0 "$server" 2>/dev/null; then break; fi
  sleep 0.02
done
if ! grep -q . "$dir/display" 2>/dev/null; then
  echo "with-xserver.sh: Xvfb did not start:" >&2
  cat "$dir/log" >&2
  exit 1
fi
export DISPLAY=":$(head -n 1 "$dir/display")"
start_session_bus "$dir"
"$@"
