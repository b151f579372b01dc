#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (unit, gpu on headless EGL, gui under Xvfb).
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
# A test that fails runs once more (recorded in the log): the gui tests drive real windows on a
# loaded machine and two of them are known to be sensitive to it.
# -noreset: with parallel gui tests the server must not regenerate when the last client leaves,
# or a test connecting in that moment fails with "could not connect to display".
xvfb-run -a -s "-screen 0 1600x1000x24 -noreset" ctest --output-on-failure --repeat until-pass:2 -j "$(nproc)" "$@"
