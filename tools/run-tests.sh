#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test once (unit, gpu on headless EGL, gui on X
# servers of their own). A test that fails fails the run: nothing is run again.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/tools/install-deps.sh"
"$root/tools/build.sh"
build="${LW_BUILD_DIR:-$root/build}"
cd "$build"
# Headless Mesa: software rasteriser, no display needed for the EGL tests.
export LIBGL_ALWAYS_SOFTWARE=1
export EGL_PLATFORM=surfaceless
export QT_QPA_PLATFORM=xcb
# Every test starts an Xvfb of its own (tools/with-xserver.sh, the tests' launcher).
ctest --output-on-failure -j "$(nproc)" "$@"
