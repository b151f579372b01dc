# Sourced by the scripts that run the program on an X server of their own: a session bus of its own,
# as a desktop session has one. Without it, the first D-Bus call (accessibility, the platform theme)
# autolaunches a bus daemon that outlives the program and its X server.
# Usage: start_session_bus DIR (sets DBUS_SESSION_BUS_ADDRESS); stop_session_bus.
session_bus=0
start_session_bus() {
  command -v dbus-daemon >/dev/null || return 0
  dbus-daemon --session --fork --nosyslog --print-address=3 --print-pid=4 \
    3>"$1/bus-address" 4>"$1/bus-pid" </dev/null >/dev/null 2>&1 || return 0
  session_bus="$(head -n 1 "$1/bus-pid")"
  DBUS_SESSION_BUS_ADDRESS="$(head -n 1 "$1/bus-address")"
  export DBUS_SESSION_BUS_ADDRESS
}
stop_session_bus() {
  [ "${session_bus:-0}" -gt 0 ] && kill "$session_bus" 2>/dev/null
  session_bus=0
}
