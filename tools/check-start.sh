#!/usr/bin/env bash
# Starts Lumiwash the way the README tells a new user to, and fails when its window does not come up
# or the program does not end cleanly: on an X server of its own with a window manager and a fresh
# home, ./tools/run-app.sh builds the program and starts it; the program's boxes (the first start's
# language chooser, the notice of no stylus, the quit confirmation) are answered with Return, as a
# user takes their default; once the main window shows and the start has ended, a screenshot is
# saved (build/artifacts/run-app.png) and the window is closed through the window manager, as its
# close button does. Fails when the window does not show within the bound, the program exits
# non-zero, or a process of it is left behind.
# Usage: check-start.sh [SECONDS]   (how long the window may take once the program runs; 120)
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$root/tools/session-bus.sh"
bound="${1:-120}"
artifacts="$root/build/artifacts"
mkdir -p "$artifacts"
work="$(mktemp -d "${TMPDIR:-/tmp}/lw-start.XXXXXX")"
log="$artifacts/run-app.log"
say() { echo "check-start: $*"; }
fail() {
  say "FAILED: $*"
  echo "--- the start command's output (last lines) ---"
  tail -n 30 "$log"
  exit 1
}

# The compiler cache stays the machine's when HOME changes (it is found through HOME).
if command -v ccache >/dev/null; then
  export CCACHE_DIR="${CCACHE_DIR:-$(ccache -k cache_dir 2>/dev/null || echo "$HOME/.cache/ccache")}"
fi

server=0 manager=0 app=0
cleanup() {
  [ "$app" -gt 0 ] && kill -KILL -- "-$app" 2>/dev/null
  stop_session_bus
  for p in "$manager" "$server"; do
    if [ "$p" -gt 0 ]; then
      # Xvfb can miss a TERM that lands just before it goes back to waiting: five seconds, then KILL.
      kill "$p" 2>/dev/null
      for _ in $(seq 1 250); do kill -0 "$p" 2>/dev/null || break; sleep 0.02; done
      kill -KILL "$p" 2>/dev/null
      wait "$p" 2>/dev/null
    fi
  done
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
server=$!
for _ in $(seq 1 500); do grep -q . "$work/display" 2>/dev/null && break; sleep 0.02; done
grep -q . "$work/display" 2>/dev/null || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/display")"
openbox --startup "touch $work/wm-ready" >/dev/null 2>&1 &
manager=$!
for _ in $(seq 1 500); do [ -e "$work/wm-ready" ] && break; sleep 0.02; done
[ -e "$work/wm-ready" ] || fail "the window manager did not start"

# A fresh home: the program's per-user folders start empty, as on a new machine.
export HOME="$work/home"
mkdir -p "$HOME" "$work/runtime"
chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DOCUMENTS_DIR WAYLAND_DISPLAY
# Mesa's software rasteriser is what this machine has; on a desktop the driver decides.
export LIBGL_ALWAYS_SOFTWARE=1
start_session_bus "$work"

# The start command in a process group of its own, so that whatever it starts can be found.
setsid "$root/tools/run-app.sh" >"$log" 2>&1 &
app=$!
say "started ./tools/run-app.sh (build, then the program), display $DISPLAY"

# The build comes first; its time is not the window's. The program runs once the shell has
# replaced itself with it.
program="$root/build/bin/lumiwash"
while kill -0 "$app" 2>/dev/null && [ "$(readlink "/proc/$app/exe" 2>/dev/null)" != "$program" ]; do
  sleep 0.2
done
kill -0 "$app" 2>/dev/null || { wait "$app"; fail "the start command exited with code $? before the program's window showed"; }
say "the program runs (pid $app)"
started=$SECONDS

# Windows of the program as "ID TITLE" lines (the program is the only client on this screen).
windows() { wmctrl -l 2>/dev/null | awk '{ id = $1; $1 = ""; $2 = ""; $3 = ""; sub(/^ +/, ""); print id, $0 }'; }
titles() { windows | cut -d' ' -f2-; }
# The program's windows titled "Lumiwash" alone are its splash while it starts and its boxes: the
# first start's language chooser, the notice that no stylus was found, the quit confirmation. A box
# (its window is modal, holding the program's input; the splash's is not) is answered with Return,
# its default button, as a user who reads it and agrees: activated, then the key pressed through
# the server's input path, as a keyboard's is. (A key sent to the window itself, xdotool's --window,
# now and then reached the start page that the notice's answer opens as well, and opened the help.)
# A box still open 3 s after its Return did not get it and is answered again.
declare -A answered_at=()
boxes_open=0
answer_boxes() {
  boxes_open=0
  local id
  for id in $(windows | awk '$2 == "Lumiwash" && NF == 2 { print $1 }'); do
    boxes_open=1
    xprop -id "$id" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_MODAL || continue
    [ $((SECONDS - ${answered_at[$id]:--10})) -lt 3 ] && continue
    if xdotool windowactivate --sync "$((id))" key Return 2>/dev/null; then
      answered_at[$id]=$SECONDS
      say "answered a box of the program"
    fi
  done
}
main_title() { windows | awk -v id="$main_window" '$1 == id' | cut -d' ' -f2-; }

main_window=""
deadline=$((SECONDS + bound))
while [ $SECONDS -lt $deadline ]; do
  kill -0 "$app" 2>/dev/null || { wait "$app"; fail "the program exited (code $?) before its main window showed"; }
  answer_boxes
  # The main window's title is the artwork's name, size and state, then " - Lumiwash" (its frame
  # rate changes it: the window is known by its id).
  main_window="$(windows | grep -m 1 -E ' - Lumiwash( \(.*\))?$' | cut -d' ' -f1)"
  [ -n "$main_window" ] && break
  sleep 0.2
done
[ -n "$main_window" ] || fail "no main window within $bound s (windows: $(titles | tr '\n' ';'))"
say "main window up after $((SECONDS - started)) s: $(main_title)"
# The start ends when the splash has gone and the loop runs ("paused" leaves the title) and no box
# of the program is open.
quiet=0
while [ $SECONDS -lt $deadline ] && [ $quiet -lt 10 ]; do
  kill -0 "$app" 2>/dev/null || { wait "$app"; fail "the program exited (code $?) during its start"; }
  answer_boxes
  if [ $boxes_open = 0 ] && ! grep -q '(paused)' <<<"$(main_title)"; then quiet=$((quiet + 1)); else quiet=0; fi
  sleep 0.2
done
[ $quiet -ge 10 ] || fail "the start did not end within $bound s (windows: $(titles | tr '\n' ';'))"
say "started after $((SECONDS - started)) s: $(main_title)"
import -window root "$artifacts/run-app.png" 2>/dev/null || say "no screenshot (ImageMagick's import failed)"

# Close it as its close button does (the window manager's close request), and confirm the quit.
wmctrl -i -c "$main_window"
deadline=$((SECONDS + 60))
while kill -0 "$app" 2>/dev/null && [ $SECONDS -lt $deadline ]; do
  answer_boxes
  sleep 0.2
done
if kill -0 "$app" 2>/dev/null; then
  fail "the program did not end within 60 s of its window's close (windows: $(titles | tr '\n' ';'))"
fi
wait "$app"
code=$?
app_group=$app
app=0
[ "$code" = 0 ] || fail "the program exited with code $code after its window's close"
left="$(pgrep -g "$app_group" 2>/dev/null | tr '\n' ',' | sed 's/,$//')"
if [ -n "$left" ]; then
  what="$(ps -o pid=,args= -p "$left" 2>/dev/null | tr '\n' ';')"
  kill -KILL -- "-$app_group" 2>/dev/null
  fail "processes left behind: $what"
fi
say "passed: the window showed and the program ended cleanly (screenshot $artifacts/run-app.png)"
