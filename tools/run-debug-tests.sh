#!/usr/bin/env bash
# Builds the unit and GPU tests as a Debug build (assertions on, the shader programs held to the
# uniforms they declare) into build-debug/ and runs them on headless EGL. Not part of CI: run it
# before a change to the engine's shaders or their apply handlers lands. Extra arguments go to ctest
# (e.g. -R Layer).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${LW_DEBUG_BUILD_DIR:-$root/build-debug}"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-include_file_mtime,include_file_ctime,time_macros}"
jobs="${LW_JOBS:-$(nproc)}"
if [ ! -f "$build/build.ninja" ]; then
  # No windows: the unit and GPU tests need neither Qt Widgets nor a display.
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLW_WERROR=ON -DLW_BUILD_GUI=OFF
fi
cmake --build "$build" -j "$jobs"
cd "$build"
export LIBGL_ALWAYS_SOFTWARE=1
export EGL_PLATFORM=surfaceless
ctest -L 'unit|gpu' --output-on-failure -j "$jobs" "$@"
