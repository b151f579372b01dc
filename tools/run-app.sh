#!/usr/bin/env bash
# Installs what is missing, builds, and starts Lumiwash (arguments go to the program).
# The program gets its own tree, build-app/: optimised, without debug information, tests and
# benchmarks, so it builds in a fraction of the time and disk of the test tree (build/).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# A window needs a desktop session: say so before anything is installed or built.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run-app.sh: no display (neither DISPLAY nor WAYLAND_DISPLAY is set): run it in a desktop session" >&2
  exit 1
fi
"$root/tools/install-deps.sh"
build="${LW_APP_BUILD_DIR:-$root/build-app}"
# A tree whose configuration stopped half-way (a package was missing) is configured again.
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLW_WERROR=ON \
    "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" \
    -DLW_BUILD_TESTS=OFF -DLW_BUILD_BENCH=OFF
fi
LW_BUILD_DIR="$build" "$root/tools/build.sh" lumiwash
exec "$build/bin/lumiwash" "$@"
