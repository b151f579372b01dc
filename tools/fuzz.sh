#!/bin/bash
# Builds the libFuzzer harnesses (clang, sanitizers) in build-fuzz/ and runs each for a while.
#   tools/fuzz.sh [SECONDS_PER_TARGET] [HARNESS ...]     (default: 600 s, every harness)
# Each harness keeps its corpus in build-fuzz/corpus/<name> (seeded from the small valid files in
# tests/fuzz/corpus/<name> and the reproducers in tests/data/fuzz/<name>);
# a crash, hang or out-of-memory input lands in build-fuzz/found/<name>/: copy it to
# tests/data/fuzz/<name>/ once the reader is fixed, so the ordinary reproducer test keeps it.
# Runs up to LW_FUZZ_JOBS (default 3) targets at a time and prints the executions and the time of
# every run at the end. Inputs are up to 64 KB, leaks count as findings, and the build keeps its
# assertions and the standard library's checks (_GLIBCXX_ASSERTIONS).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
build=build-fuzz
jobs=${LW_FUZZ_JOBS:-3}

names="$(sed -n '/set(LW_FUZZ_HARNESSES/,/)/p' tests/fuzz/Harnesses.cmake | grep -v '[()]' | tr -d ' ') instance_message pan_set_text"
if [ $# -gt 0 ]; then names="$*"; fi

# LW_FUZZ_NO_BUILD=1 runs the programs already built (e.g. while the tree changes elsewhere).
if [ -z "${LW_FUZZ_NO_BUILD:-}" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLW_FUZZ=ON \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g -D_GLIBCXX_ASSERTIONS" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" \
    -DLW_BUILD_TESTS=OFF -DLW_BUILD_BENCH=OFF -DLW_BUILD_GUI=OFF >/dev/null
  targets=""
  for n in $names; do targets="$targets fuzz_$n"; done
  cmake --build "$build" -j"$jobs" --target $targets
fi

# Up to LW_FUZZ_JOBS targets run at a time (the machine may be shared).
run_one() {
  local n=$1 corpus="$build/corpus/$1" found="$build/found/$1"
  mkdir -p "$corpus" "$found"
  for seeds in "tests/fuzz/corpus/$n" "tests/data/fuzz/$n"; do
    if [ -d "$seeds" ]; then cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true; fi
  done
  local log="$build/found/$n.log"
  echo "== $n: $seconds s"
  # Memory beyond 2 GB or a second on one input counts as a finding.
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0 \
    "$build/tests/fuzz/fuzz_$n" "$corpus" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 \
    -malloc_limit_mb=1024 -timeout=10 -artifact_prefix="$found/" -print_final_stats=1 >"$log" 2>&1
  local rc=$?
  local execs
  execs=$(grep -m1 'stat::number_of_executed_units' "$log" | awk '{print $2}')
  [ -z "$execs" ] && execs=$(grep -o 'DONE.*' "$log" | head -1)
  local line="$n: rc=$rc execs=${execs:-?} time=${seconds}s"
  [ $rc -ne 0 ] && line="$line FOUND: $(ls "$found" | head -3 | tr '\n' ' ')"
  echo "$line"
  echo "$line" >"$build/found/$n.summary"
}

set +e
running=0
for n in $names; do
  rm -f "$build/found/$n.summary"
  run_one "$n" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait
set -e
echo "---"
status=0
for n in $names; do
  line=$(cat "$build/found/$n.summary" 2>/dev/null || echo "$n: did not run")
  echo "$line"
  case "$line" in *"rc=0 "*) ;; *) status=1 ;; esac
done
exit $status
