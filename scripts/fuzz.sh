#!/usr/bin/env bash
# Builds the fuzz targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, replays the kept crash inputs, then runs each
# target over its seed corpus for FUZZ_SECONDS (default 60) seconds.
# A crash, leak or sanitizer report fails the run; its input is left in
# build/fuzz/artifacts/<target>/ to be kept under tests/fuzz/regressions/.
# Long local runs: FUZZ_RUNS=N runs each target N executions instead,
# FUZZ_TARGETS="fuzz_a fuzz_b" picks targets, FUZZ_JOBS caps the build jobs,
# FUZZ_BUILD_DIR builds elsewhere than build/fuzz.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${FUZZ_SECONDS:-60}
build=${FUZZ_BUILD_DIR:-$root/build/fuzz}
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMORA_FUZZ=ON -DVELMORA_SANITIZE=ON -DVELMORA_TESTS=OFF >/dev/null
cmake --build "$build" --target fuzz_all -j "${FUZZ_JOBS:-$(nproc)}"
if [ -n "${FUZZ_RUNS:-}" ]; then limit="-runs=$FUZZ_RUNS"; else limit="-max_total_time=$seconds"; fi
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for target in "$build"/tests/fuzz/fuzz_*; do
  name=$(basename "$target")
  [ "$name" = fuzz_make_seeds ] && continue
  [ -x "$target" ] || continue
  if [ -n "${FUZZ_TARGETS:-}" ] && ! [[ " $FUZZ_TARGETS " == *" $name "* ]]; then continue; fi
  regressions="$root/tests/fuzz/regressions/$name"
  replay_failed=0
  for input in "$regressions"/*; do
    [ -f "$input" ] || continue
    if ! "$target" -timeout=10 "$input" >/dev/null 2>&1; then
      echo "FAIL $name/$(basename "$input"): a kept crash input fails again"
      replay_failed=1
    fi
  done
  [ $replay_failed = 0 ] || { status=1; continue; }
  work=$(mktemp -d)
  [ -d "$root/tests/fuzz/corpus/$name" ] && cp "$root/tests/fuzz/corpus/$name"/* "$work"/ 2>/dev/null || true
  artifacts="$build/artifacts/$name"
  mkdir -p "$artifacts"
  if "$target" "$limit" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$artifacts/" "$work" >"$build/$name.log" 2>&1; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/$name.log" | grep -o '[0-9]*$' || echo "?")
    rate=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$build/$name.log" | grep -o '[0-9]*$' || echo "?")
    echo "ok   $name ($runs runs, $rate exec/s)"
  else
    echo "FAIL $name: see $build/$name.log and $artifacts/"
    tail -30 "$build/$name.log"
    status=1
  fi
  rm -rf "$work"
done
exit $status
