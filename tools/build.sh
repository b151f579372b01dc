#!/usr/bin/env bash
# Configures and builds Lumiwash into build/ (Ninja, ccache when present). Arguments are target
# names to build (all of them when none is given).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${LW_BUILD_DIR:-$root/build}"
# Let ccache share results between clones of the repository on this machine.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-include_file_mtime,include_file_ctime,time_macros}"
jobs="${LW_JOBS:-$(nproc)}"
# LW_DEBUG_INFO=OFF builds the same optimised program without debug info (CI: a third less compile
# time on the test sources).
flags=()
if [ "${LW_DEBUG_INFO:-ON}" = OFF ]; then
  flags=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG")
fi
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLW_WERROR=ON "${flags[@]}"
fi
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$build" -j "$jobs" "${targets[@]}"
