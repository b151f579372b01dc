#!/usr/bin/env bash
# Renders the program's and the artwork type's icons (resources/icons/*.svg, drawn for this project)
# into the hicolor PNG sizes under resources/icons/hicolor/. Run after changing an SVG; the PNGs are
# kept in the repository (the build embeds them for the window icon and installs them).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
icons="$root/resources/icons"
command -v rsvg-convert >/dev/null || { echo "rsvg-convert is missing (apt-get install librsvg2-bin)" >&2; exit 1; }
for size in 16 22 24 32 48 64 128 256 512; do
  for pair in "lumiwash:apps" "lumiwash-artwork:mimetypes"; do
    name="${pair%%:*}"
    context="${pair##*:}"
    out="$icons/hicolor/${size}x${size}/$context"
    mkdir -p "$out"
    rsvg-convert -w "$size" -h "$size" "$icons/$name.svg" -o "$out/$name.png"
  done
done
