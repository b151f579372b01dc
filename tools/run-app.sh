#!/usr/bin/env bash
# Installs what is missing, builds, and starts Lumiwash (arguments go to the program).
# The program is built in the tree the tests use (build/), as its target alone: the tests, built
# later by ./tools/run-tests.sh, link the same objects instead of compiling them again.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# A window needs a desktop session: say so before anything is installed or built.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run-app.sh: no display (neither DISPLAY nor WAYLAND_DISPLAY is set): run it in a desktop session" >&2
  exit 1
fi
"$root/tools/install-deps.sh"
"$root/tools/build.sh" lumiwash
exec "${LW_BUILD_DIR:-$root/build}/bin/lumiwash" "$@"
