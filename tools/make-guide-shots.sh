#!/usr/bin/env bash
# Makes the screenshots of the user guide and the README (docs/img/guide/*.png) from the program as
# it is built: on an X server of its own with a window manager, a session bus and a fresh home, it
# starts build/bin/lumiwash, paints a small picture with the pointer and the keys, then opens each
# window the guide shows as a user does (its key, or its menu command or button by name through the
# program's test hook, as the window tests reach them) and saves a picture of it. Boxes the program asks are answered with their
# default (the scripted prompter of the tests), so a first start runs through.
# Usage: tools/make-guide-shots.sh [OUTDIR]   (docs/img/guide; builds the program when needed)
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$root/tools/session-bus.sh"
out="${1:-$root/docs/img/guide}"
program="$root/build/bin/lumiwash"
say() { echo "make-guide-shots: $*"; }
fail() {
  say "FAILED: $*"
  [ -s "${work:-/nonexistent}/app.log" ] && { echo "--- the program's output (last lines) ---"; tail -n 20 "$work/app.log"; }
  exit 1
}

"$root/tools/build.sh" lumiwash >/dev/null || fail "the build failed (run ./tools/build.sh lumiwash to see why)"
for tool in Xvfb openbox xdotool import convert; do
  command -v "$tool" >/dev/null || fail "$tool is missing: install the packages of tools/apt-packages.txt"
done
mkdir -p "$out"
work="$(mktemp -d "${TMPDIR:-/tmp}/lw-shots.XXXXXX")"

server=0 manager=0 app=0
cleanup() {
  if [ "$app" -gt 0 ]; then
    kill "$app" 2>/dev/null
    for _ in $(seq 1 250); do kill -0 "$app" 2>/dev/null || break; sleep 0.02; done
    kill -KILL "$app" 2>/dev/null
  fi
  stop_session_bus
  for p in "$manager" "$server"; do
    if [ "$p" -gt 0 ]; then
      kill "$p" 2>/dev/null
      for _ in $(seq 1 250); do kill -0 "$p" 2>/dev/null || break; sleep 0.02; done
      kill -KILL "$p" 2>/dev/null
      wait "$p" 2>/dev/null
    fi
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
server=$!
for _ in $(seq 1 500); do grep -q . "$work/display" 2>/dev/null && break; sleep 0.02; done
grep -q . "$work/display" 2>/dev/null || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/display")"
openbox --startup "touch $work/wm-ready" >/dev/null 2>&1 &
manager=$!
for _ in $(seq 1 500); do [ -e "$work/wm-ready" ] && break; sleep 0.02; done
[ -e "$work/wm-ready" ] || fail "the window manager did not start"

# A fresh home in English, the program's test hooks on.
export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME/Documents" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset XDG_CONFIG_HOME XDG_CACHE_HOME WAYLAND_DISPLAY
export LANG=en_US.UTF-8 LANGUAGE=en_US LC_ALL=C.UTF-8 XDG_DOCUMENTS_DIR="$HOME/Documents"
export LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb
export LW_TEST_WIDGET_MAP="$work/map" LW_TEST_STARTED_FILE="$work/started" LW_TEST_QUIT_FILE="$work/quit"
export LW_TEST_PROMPTER_SCRIPT="$work/answers" LW_TEST_PROMPTER_LOG="$work/asked"
: >"$work/answers"
start_session_bus "$work"

"$program" >"$work/app.log" 2>&1 &
app=$!
say "started the program (pid $app) on display $DISPLAY"
for _ in $(seq 1 1200); do
  [ -e "$work/started" ] && break
  kill -0 "$app" 2>/dev/null || fail "the program ended during its start"
  sleep 0.1
done
[ -e "$work/started" ] || fail "the program's start did not end within 120 s"

# The program's account of its windows and named controls ("window NAME X Y W H ID",
# "widget PARENT/NAME X Y W H in ID X Y").
ask_map() {
  rm -f "$work/map"
  touch "$work/map.ask"
  for _ in $(seq 1 300); do [ -e "$work/map" ] && return 0; sleep 0.05; done
  echo "make-guide-shots: the program did not answer for its widget map" >&2
  return 1
}
# "X Y W H ID" of a visible window of that object name; nothing (and status 1) when it does not show
# within 30 s.
window() {
  local line
  for _ in $(seq 1 60); do
    ask_map || return 1
    # Of several windows of that name (a window being made and its older one), the largest.
    line="$(awk -v n="$1" '$1 == "window" && $2 == n && $5 * $6 > best { best = $5 * $6; l = $3 " " $4 " " $5 " " $6 " " $7 }
                           END { if (l != "") print l }' "$work/map")"
    [ -n "$line" ] && { echo "$line"; return 0; }
    sleep 0.5
  done
  echo "make-guide-shots: no window $1 (windows: $(awk '$1 == "window" { printf "%s ", $2 }' "$work/map"))" >&2
  return 1
}
# "X Y" of the centre of a named control in the last map.
control() {
  awk -v n="$1" '$1 == "widget" { k = $2; sub(/.*\//, "", k); if (k == n) { print int($3 + $5 / 2), int($4 + $6 / 2); exit } }' "$work/map"
}
# "X Y" of the centre of the control whose map key is exactly PARENT/NAME.
control_at() {
  awk -v k="$1" '$1 == "widget" && $2 == k { print int($3 + $5 / 2), int($4 + $6 / 2); exit }' "$work/map"
}
# Runs a menu command or clicks a button by its object name, as the menu entry or a click does.
run() {
  echo "$1" >"$work/map.run"
  for _ in $(seq 1 200); do [ -e "$work/map.run" ] || return 0; sleep 0.05; done
  fail "the program did not take the command $1"
}
# Keys pressed on the keyboard, into the program's window that has the focus.
key() { xdotool key --clearmodifiers "$@"; sleep 0.3; }
# Closes a window with Esc, as a user does, and waits until it has gone (Esc once more when a busy
# program missed it).
close() {
  local id
  for _ in 1 2 3; do
    ask_map || return 1
    id="$(awk -v n="$1" '$1 == "window" && $2 == n { print $7; exit }' "$work/map")"
    [ -n "$id" ] || return 0
    xdotool windowactivate --sync "$id" key --clearmodifiers Escape 2>/dev/null
    for _ in $(seq 1 40); do
      sleep 0.25
      ask_map || return 1
      grep -q "^window $1 " "$work/map" || return 0
    done
  done
  fail "the window $1 did not close"
}
# Keys into the window of that object name, made active first.
key_in() {
  local x y w h id
  read -r x y w h id < <(window "$1") || fail "no window $1"
  shift
  xdotool windowactivate --sync "$id" key --clearmodifiers "$@" 2>/dev/null
  sleep 0.5
}
# Lets a window draw itself (the window manager maps it, the panels lay out, the canvas renders).
settle() { sleep "${1:-1.5}"; }
# Saves the window of that object name as OUT/FILE, once it has shown and drawn itself.
shoot() {
  local x y w h id
  # A window is mapped at its size and place a moment after it shows (longer on a busy machine).
  placed() {
    read -r x y w h id < <(window "$1") || fail "no window $1 for $2"
    [ "$w" -gt 20 ] && [ "$h" -gt 20 ] && [ "$x" -gt -50 ] && [ "$y" -gt -50 ]
  }
  for _ in $(seq 1 80); do placed "$1" "$2" && break; sleep 0.25; done
  settle "${3:-1.5}"
  for _ in $(seq 1 80); do placed "$1" "$2" && break; sleep 0.25; done
  placed "$1" "$2" || fail "the window $1 has no place on the screen ($x $y $w $h)"
  [ "$x" -lt 0 ] && { w=$((w + x)); x=0; }
  [ "$y" -lt 0 ] && { h=$((h + y)); y=0; }
  import -silent -window root -crop "${w}x${h}+${x}+${y}" +repage -strip "$out/$2" || fail "no picture of $1"
  say "$2: $1 (${w} x ${h})"
}
shoot_screen() {
  settle "${2:-2}"
  import -silent -window root -strip "$out/$1" || fail "no picture of the screen"
  say "$1: the whole screen"
}
# A pointer drag through the points "X,Y X,Y ...", in steps of some 12 pixels, slowly enough for
# the brush to follow on software OpenGL; it rests at both ends.
drag() {
  local px=0 py=0 x y n i first=1 p
  for p in "$@"; do
    x=${p%,*} y=${p#*,}
    if [ $first = 1 ]; then
      xdotool mousemove "$x" "$y"; sleep 0.4; xdotool mousedown 1; sleep 0.2; first=0
    else
      n=$(awk -v dx=$((x - px)) -v dy=$((y - py)) 'BEGIN { s = int(sqrt(dx * dx + dy * dy) / 12); print s < 1 ? 1 : s }')
      for i in $(seq 1 "$n"); do
        xdotool mousemove $((px + (x - px) * i / n)) $((py + (y - py) * i / n))
        sleep 0.05
      done
    fi
    px=$x py=$y
  done
  sleep 0.6
  xdotool mouseup 1
  sleep 0.3
}
# The control panel's page of that key (F2 to F7): a key on the page shown rolls the panel up, so
# a rolled-up panel gets the key once more.
page() {
  local x y w h id
  key "$1"
  read -r x y w h id < <(window FormSettings) || fail "no control panel"
  [ "$h" -lt 200 ] && key "$1"
  settle 1
}

# The settling timer over the canvas goes (App Menu > Windows > Settling Timer): it would stand in
# the pictures, and a press on it is no stroke.
run Button_Toggle_HUDSettlePaintTimer
settle 1

# ---- the start page, shown after the start; Esc closes it
shoot FormWelcome start-page.png 3
close FormWelcome

# ---- a small painting: a sky and a sunset glow on wet paper, where they bloom; hills, a field and
# dark trees on the paper dried. The keys 0 to 9 load the Paint Load page's loading presets onto
# the brush; [ and ] set its size.
read -r mx my mw mh main < <(window TFormMain) || fail "no main window"
ask_map
read -r cx cy < <(control GLSceneViewer)
[ -n "${cx:-}" ] || fail "no canvas in the main window"
# Painting keys go to the main window, the canvas under the pointer.
pkey() { xdotool windowactivate --sync "$main" key --clearmodifiers "$@" 2>/dev/null; sleep 0.5; }
xdotool mousemove "$cx" "$cy"
settle 1
pkey ctrl+alt+y # the whole paper wet
settle 1
pkey bracketright
pkey 4 # Indigo Sky
drag "$((cx - 400)),$((cy - 370))" "$((cx - 100)),$((cy - 360))" "$((cx + 200)),$((cy - 375))" "$((cx + 400)),$((cy - 365))"
pkey 5 # Sunset
drag "$((cx + 400)),$((cy - 240))" "$((cx + 100)),$((cy - 250))" "$((cx - 200)),$((cy - 235))" "$((cx - 400)),$((cy - 245))"
settle 3
pkey ctrl+d # dry to the touch
settle 2
pkey bracketleft
pkey 2 # Sap Green
drag "$((cx - 400)),$((cy - 20))" "$((cx - 250)),$((cy - 90))" "$((cx - 80)),$((cy - 40))" \
     "$((cx + 100)),$((cy - 100))" "$((cx + 280)),$((cy - 40))" "$((cx + 400)),$((cy - 70))"
pkey 6 # Olive Earth
drag "$((cx - 400)),$((cy + 250))" "$((cx - 150)),$((cy + 220))" "$((cx + 100)),$((cy + 260))" "$((cx + 400)),$((cy + 230))"
for _ in 1 2; do pkey bracketleft; done
pkey 7 # Payne's Grey
for x in -260 -225 200 235; do
  drag "$((cx + x)),$((cy + 120))" "$((cx + x + 3)),$((cy + 60))" "$((cx + x + 6)),$((cy))"
done
# The pointer (and the brush with it) off the paper.
for i in 1 2 3 4 5 6 7 8; do
  xdotool mousemove "$((cx + 240 + 40 * i))" "$((cy + 52 * i))"
  sleep 0.15
done
settle 4
shoot_screen main.png 3

# ---- the control panel's pages (F2 to F7)
page F2; shoot FormSettings app-menu.png
page F3; shoot FormSettings paper-material.png
page F4; shoot FormSettings paper-operation.png
page F5; shoot FormSettings layers.png
# The reference images: the Layers page's "Ref. Image (External)" group, opened by its caption.
ask_map
read -r rx ry < <(control_at scExPanel_BigRef/Caption)
[ -n "${rx:-}" ] || fail "no reference image group on the Layers page"
xdotool mousemove "$rx" "$ry" click 1
shoot FormSettings reference-images.png
xdotool mousemove "$rx" "$ry" click 1
page F6; shoot FormSettings brush.png
page F7; shoot FormSettings paint-load.png

# ---- the quick colour picker (F8 over the canvas)
xdotool mousemove "$((cx + 250))" "$((cy - 250))"
key F8
shoot FormHUDColorPicker quick-colour-picker.png
key Escape
settle 1

# ---- export and batch (File > Export, its "Batch Process..." button)
run Action_Export_Snapshot
shoot DialogSnapshot export.png 3
run Button_BatchProcess
shoot FormBatchProcess batch.png
close FormBatchProcess
close DialogSnapshot

# ---- the stroke recorder (File > Stroke Recorder)
run Action_Show_Recorder
shoot FormRecorder recorder.png
run Action_Show_Recorder
settle 1

# ---- the system settings (App Menu > System > More options)
page F2
run Button_More_Options
shoot DialogSystemSettings system-settings.png 2
close DialogSystemSettings

# ---- help (F1)
key F1
shoot FormHelp help.png 2
close FormHelp

# ---- devices: System Information's Diagnostics page (Help > System Information), and the phone's
# window (App Menu > Input > Brush tilt controller "Smart Device" > Setup)
run Action_System_Info
read -r x y w h id < <(window DialogSystemInfo) || fail "no System Information"
xdotool mousemove "$((x + 334))" "$((y + 85))" click 1 # its Diagnostics tab
shoot DialogSystemInfo system-info.png 2
close DialogSystemInfo
run Button_SmartDevice
shoot DialogSmartDeviceTilt smart-device.png
close DialogSmartDeviceTilt

# ---- the effects windows (SFX and Oil Paint: the tab strip's menu > Separate Windows)
run SFX1
shoot FormSFX effects.png 2
run SFX1
run OilPaint1
shoot FormOilPaint oil-paint.png 2
run OilPaint1

# The program ends as a user quits (nothing asked: the test hook's quit).
touch "$work/quit"
for _ in $(seq 1 600); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
wait "$app" 2>/dev/null
app=0
say "done: $(ls "$out" | wc -l) pictures in $out"
