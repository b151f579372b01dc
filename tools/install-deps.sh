#!/usr/bin/env bash
# Installs the Debian packages of tools/apt-packages.txt that are missing (needs root or sudo).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mapfile -t pkgs < <(grep -v -e '^#' -e '^[[:space:]]*$' "$here/apt-packages.txt")
# One query for the whole list: a second start of the program waits on it.
mapfile -t installed < <(dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' "${pkgs[@]}" 2>/dev/null |
  awk '$2 == "ii" { sub(/:.*/, "", $1); print $1 }')
declare -A have=()
for p in "${installed[@]}"; do have[$p]=1; done
missing=()
for p in "${pkgs[@]}"; do
  [ -n "${have[$p]:-}" ] || missing+=("$p")
done
((${#missing[@]})) || exit 0
sudo=""
if [ "$(id -u)" != 0 ]; then
  # Without sudo, or with one that would ask for a password nobody can type here, say what to do.
  if ! command -v sudo >/dev/null || { ! sudo -n true 2>/dev/null && ! [ -t 0 ]; }; then
    echo "Missing Debian packages: ${missing[*]}. Install them as root: apt-get install ${missing[*]}" >&2
    exit 1
  fi
  sudo="sudo"
fi
echo "Installing: ${missing[*]}"
log="$(mktemp)"
if ! { $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq \
  --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
  echo "Could not install the Debian packages ${missing[*]} (apt-get said, last lines below). Install them as root: apt-get install ${missing[*]}" >&2
  tail -n 5 "$log" >&2
  rm -f "$log"
  exit 1
fi
rm -f "$log"
