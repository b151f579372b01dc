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
# One slot more than the cores: a test that starts the whole program counts two slots (it keeps about
# one and a half cores busy), so on a two-core machine it would otherwise run alone and leave half a
# core idle for its whole run; with the extra slot a one-core test runs beside it.
ctest --output-on-failure -j "$(($(nproc) + 1))" "$@"
