#!/usr/bin/env bash
# The auto-save's longest main-thread stall over five sessions: the auto-save benchmark run five
# times as separate processes, each with its first auto-save of the session and five later ones.
# Prints each session's first-save stall and median later-save stall, then the medians of both over
# the sessions, and the machine's load at the start and the end.
#   bench/autosave_sessions.sh build/bench/bench_AutoSave_bench
set -euo pipefail
bin="$(realpath "$1")"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
export LIBGL_ALWAYS_SOFTWARE=1 EGL_PLATFORM="${EGL_PLATFORM:-surfaceless}"

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "load at start: $(cut -d' ' -f1-3 /proc/loadavg)"
firsts=()
laters=()
for run in 1 2 3 4 5; do
  "$bin" --benchmark_out="$out/run$run.csv" --benchmark_out_format=csv >/dev/null 2>&1
  # real_time is the third column, in milliseconds.
  first=$(awk -F, '/^"BM_AutoSaveFirstOfSession/ { print $3 }' "$out/run$run.csv")
  later=$(awk -F, '/^"BM_AutoSaveLongestStall.*_median"/ { print $3 }' "$out/run$run.csv")
  printf 'session %d: first %.1f ms, later (median of 5) %.1f ms\n' "$run" "$first" "$later"
  firsts+=("$first")
  laters+=("$later")
done
printf 'median over 5 sessions: first auto-save %.1f ms, later auto-saves %.1f ms\n' \
  "$(printf '%s\n' "${firsts[@]}" | median)" "$(printf '%s\n' "${laters[@]}" | median)"
echo "load at end: $(cut -d' ' -f1-3 /proc/loadavg)"
