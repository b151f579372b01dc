#!/usr/bin/env bash
# Configures and builds Lumiwash into build/ (Ninja, ccache when present). Arguments are target
# names to build (all of them when none is given).
# One tree serves the program and the tests: ./tools/run-app.sh builds the program's target in it,
# ./tools/run-tests.sh everything, so the program's libraries are compiled once and the tests link
# the very objects the program runs. It is optimised and carries no debug information; LW_DEBUG_INFO=ON
# on a new tree (remove build/ first) adds it, for a debugger.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${LW_BUILD_DIR:-$root/build}"
# The compiler cache serves clones in any folder: paths under the clone are hashed relative to it.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-include_file_mtime,include_file_ctime,time_macros,pch_defines}"
jobs="${LW_JOBS:-$(nproc)}"
# A tree whose configuration stopped half-way (a package was missing) is configured again.
if [ ! -f "$build/build.ninja" ]; then
  type=Release
  [ "${LW_DEBUG_INFO:-OFF}" = ON ] && type=RelWithDebInfo
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=$type -DLW_WERROR=ON \
    "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG"
fi
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$build" -j "$jobs" "${targets[@]}"
