#!/bin/bash
# Ends the running program with kill -9 in the middle of its saves, as a crash or a power cut of the
# process would: SAVES times during Ctrl+S and AUTOSAVES times during an auto-save ("\" starts one at
# once). After every kill the artwork file must be a complete artwork (the old one or the new one,
# every entry of its container whole), and once the program has started again nothing of the killed
# save may be left in the temporary folder, beside the artwork or in the auto-save folder.
#   tools/kill_saves.sh [SAVES] [AUTOSAVES]        (default 20 and 10; needs Xvfb and xdotool)
# Prints one line per kill and a summary; exits 1 when any check failed.
set -uo pipefail
cd "$(dirname "$0")/.."
app="$PWD/build/bin/lumiwash"
saves=${1:-20}
autosaves=${2:-10}
[ -x "$app" ] || { echo "build the program first (build/bin/lumiwash)"; exit 2; }

work=$(mktemp -d /tmp/lw-kill-saves.XXXXXX)
home="$work/home"
mkdir -p "$home" "$work/data" "$work/config" "$work/tmp" "$work/runtime" "$work/art"
chmod 700 "$work/runtime"
art="$work/art/Killed.qaw"
export HOME="$home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" TMPDIR="$work/tmp"
export XDG_RUNTIME_DIR="$work/runtime" LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb
export LW_TEST_PROMPTER_SCRIPT="$work/script" LW_TEST_PROMPTER_LOG="$work/asked"
: >"$work/script"

# A display of our own with a window manager.
display=:$((100 + RANDOM % 400))
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
wm=$!
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null
  kill "$wm" "$xvfb" 2>/dev/null
  wait 2>/dev/null
  [ -z "${LW_KEEP:-}" ] && rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Waits (at most $2 seconds) until the command $1 succeeds.
wait_for() {
  local cond=$1 limit=${2:-60} i
  for i in $(seq $((limit * 10))); do
    eval "$cond" && return 0
    sleep 0.1
  done
  return 1
}

# The artwork container is complete: entries up to the end of the file, each inflating to its size,
# the artwork information among them.
check_artwork() {
  python3 - "$1" <<'EOF'
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
pos, names = 0, []
while pos < len(data):
    d = data[pos]; dirname = data[pos + 1:pos + 1 + d]; pos += 1 + d
    n = data[pos]; name = data[pos + 1:pos + 1 + n]; pos += 1 + n
    size, packed = struct.unpack('<ii', data[pos:pos + 8]); pos += 8
    if pos + packed > len(data): sys.exit('entry past the end')
    if len(zlib.decompress(data[pos:pos + packed])) != size: sys.exit('entry of the wrong size')
    names.append((dirname + name).decode('latin-1'))
    pos += packed
if 'ArtworkInfoUTF8.ini' not in names: sys.exit('no artwork information')
EOF
}

start_app() {
  rm -f "$work/ready"
  LW_TEST_READY_FILE="$work/ready" "$app" "$@" >"$work/app.log" 2>&1 &
  app_pid=$!
  wait_for "[ -f '$work/ready' ]" 120 || fail "the program did not come up"
  # The main window (its title shows the zoom), once the artwork named is open.
  local named=${1:+$(basename "$1" .qaw)}
  wait_for "xdotool search --onlyvisible --pid $app_pid --name 'Zoom' >/dev/null 2>&1" 30
  win=$(xdotool search --onlyvisible --pid "$app_pid" --name 'Zoom' 2>/dev/null | head -1)
  [ -n "$named" ] && { wait_for "xdotool getwindowname $win 2>/dev/null | grep -q '^$named'" 120 || fail "$1 did not open"; }
}

# A stroke on the canvas (when asked), then the key, pressed until a save has started.
paint_and_press() {
  local key=$1 stroke=${2:-yes}
  [ "$stroke" = yes ] || { press_until_saving "$key"; return; }
  timeout 5 xdotool windowactivate --sync "$win" >/dev/null 2>&1
  eval "$(xdotool getwindowgeometry --shell "$win")"
  local x=$((X + WIDTH / 4 + RANDOM % 100)) y=$((Y + HEIGHT / 4 + RANDOM % 100))
  xdotool mousemove "$x" "$y" mousedown 1
  for k in $(seq 12); do xdotool mousemove $((x + 8 * k)) $((y + 3 * k)); done
  xdotool mouseup 1
  sleep 1
  press_until_saving "$key"
}

press_until_saving() {
  local key=$1
  # A key the program takes while it is busy (still settling the first stroke) starts nothing:
  # pressed again until a save has started.
  local try
  for try in 1 2 3 4 5; do
    timeout 5 xdotool windowactivate --sync "$win" >/dev/null 2>&1
    xdotool key "$key"
    wait_for "[ -n \"\$(find '$work/tmp' -maxdepth 1 -name 'lwsave*')\" ]" 4 && return 0
  done
  fail "no save started after $key"
}

leftovers() {
  # What a save or a load leaves while it runs, and partial files of any writer.
  find "$work/tmp" "$work/art" "$work/data" -mindepth 1 \( -name 'lwsave*' -o -name 'lwload*' \
    -o -regextype posix-extended -regex '.*/[^/]+\.[A-Za-z]+\.[A-Za-z0-9]{6}' \) \
    -not -name 'lwjournal-*' 2>/dev/null
}

# A first start answers its first-start questions and ends; then Ctrl+S on the new painting, the
# file dialog answered with the artwork's name, makes the first artwork.
LW_TEST_QUIT_AFTER_MS=3000 "$app" >"$work/app.log" 2>&1
: >"$work/asked"
echo "File $art" >"$work/script"
start_app
paint_and_press ctrl+s no
wait_for "[ -f '$art' ] && [ -z \"\$(find '$work/tmp' -maxdepth 1 -name 'lwsave*')\" ]" 120 || fail "the first save"
paint_and_press ctrl+s
t0=$(date +%s%N)
wait_for "[ -z \"\$(find '$work/tmp' -maxdepth 1 -name 'lwsave*')\" ]" 120
save_ms=$(( ($(date +%s%N) - t0) / 1000000 ))
kill -9 "$app_pid"; wait "$app_pid" 2>/dev/null
echo "a save takes about $save_ms ms"
: >"$work/script"

kill_during() {
  local kind=$1 n=$2 key=$3 i
  for i in $(seq "$n"); do
    start_app "$art"
    local left
    left=$(leftovers)
    [ -n "$left" ] && fail "$kind $i: left after the start: $left"
    local before
    before=$(md5sum <"$art")
    paint_and_press "$key"
    # Somewhere in the save, which has started: up to its end.
    local delay=$(( RANDOM % (save_ms + 1) ))
    sleep "$(printf '0.%03d' $((delay % 1000)))"
    [ $delay -ge 1000 ] && sleep $((delay / 1000))
    local saving=no
    [ -n "$(find "$work/tmp" -maxdepth 1 -name 'lwsave*')" ] && saving=yes
    kill -9 "$app_pid"; wait "$app_pid" 2>/dev/null
    app_pid=""
    local after state=old
    after=$(md5sum <"$art")
    [ "$after" != "$before" ] && state=new
    if ! why=$(check_artwork "$art" 2>&1); then fail "$kind $i: the artwork is damaged ($why)"; fi
    # The auto-saves too: each file there is a complete artwork.
    while IFS= read -r f; do
      if ! why=$(check_artwork "$f" 2>&1); then fail "$kind $i: the auto-save $f is damaged ($why)"; fi
    done < <(find "$work/data" -path '*AutoSave*' -name '*.qaw' 2>/dev/null)
    echo "$kind kill $i after ${delay} ms (saving: $saving): the artwork is the $state one, complete"
  done
}

kill_during "Ctrl+S" "$saves" ctrl+s
kill_during "auto-save" "$autosaves" backslash

# The last start: nothing left of the last kill.
start_app "$art"
left=$(leftovers)
[ -n "$left" ] && fail "left after the last start: $left"
kill -9 "$app_pid"; wait "$app_pid" 2>/dev/null
app_pid=""
echo "---"
echo "$saves kills during Ctrl+S, $autosaves during auto-save: $failures failed checks"
[ "$failures" -eq 0 ]
