#!/usr/bin/env bash
# Installs what is missing, builds, and starts Lumiwash (arguments go to the program).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/tools/install-deps.sh"
"$root/tools/build.sh"
build="${LW_BUILD_DIR:-$root/build}"
exec "$build/bin/lumiwash" "$@"
