#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, replays the saved crash inputs,
# then fuzzes each target for a bounded time (FUZZ_SECONDS each, default 10).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${FUZZ_BUILD:-build-fuzz}
seconds=${FUZZ_SECONDS:-10}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DLEAFTRIM_FUZZ=ON >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null

status=0
mkdir -p "$build/artifacts"
for bin in "$build"/fuzz/*_fuzz; do
  name=$(basename "$bin" _fuzz)
  regressions=fuzz/regressions/$name
  if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
    "$bin" -runs=0 "$regressions"/* >/dev/null 2>&1 || { echo "fuzz $name: a saved crash input fails again"; status=1; }
  fi
  work=$(mktemp -d)
  seeds=()
  [ -d "fuzz/seeds/$name" ] && seeds=("fuzz/seeds/$name")
  if "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
       -artifact_prefix="$build/artifacts/$name-" "$work" "${seeds[@]}" >"$build/$name.log" 2>&1; then
    echo "fuzz $name: ${seconds}s, no failure ($(ls "$work" | wc -l) corpus inputs)"
  else
    echo "fuzz $name: FAILED, see $build/$name.log and $build/artifacts/"
    tail -20 "$build/$name.log"
    status=1
  fi
  rm -rf "$work"
done
exit $status
