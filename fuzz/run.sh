#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, replays every saved crash input
# (fuzz/regressions/NAME/, one file each) first, then fuzzes each target for
# a bounded time (FUZZ_SECONDS each, default 10) from its seeds
# (fuzz/seeds/NAME/). Each target is fuzzed with a seed of its own, printed,
# so that a failure can be run again: FUZZ_SEED=N FUZZ_TARGETS=NAME (names
# separated by spaces; default every target). With the same seed a target
# makes the same inputs in the same order.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${FUZZ_BUILD:-build-fuzz}
seconds=${FUZZ_SECONDS:-10}
jobs=${JOBS:-$(nproc)}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DLEAFTRIM_FUZZ=ON >/dev/null
cmake --build "$build" -j "$jobs" >/dev/null

names=()
if [ -n "${FUZZ_TARGETS:-}" ]; then
  read -r -a names <<<"$FUZZ_TARGETS"
else
  for bin in "$build"/fuzz/*_fuzz; do names+=("$(basename "$bin" _fuzz)"); done
fi
for name in "${names[@]}"; do
  [ -x "$build/fuzz/${name}_fuzz" ] || { echo "fuzz $name: no such target"; exit 2; }
done

# What a failed run said: the promise it broke, then how it ended.
Report() {
  grep -m 3 "broken promise\|Running: " "$1" || true
  tail -20 "$1"
}

# fontconfig keeps a start-up allocation that is no leak of ours.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp}

status=0
mkdir -p "$build/artifacts"
for name in "${names[@]}"; do
  saved=(fuzz/regressions/"$name"/*)
  [ -e "${saved[0]}" ] || continue
  if "$build/fuzz/${name}_fuzz" "${saved[@]}" >"$build/$name-regressions.log" 2>&1; then
    echo "fuzz $name: ${#saved[@]} saved crash inputs replayed, no failure"
  else
    echo "fuzz $name: FAILED, a saved crash input fails again, see $build/$name-regressions.log"
    Report "$build/$name-regressions.log"
    status=1
  fi
done

for name in "${names[@]}"; do
  seed=${FUZZ_SEED:-$(( $(od -An -N4 -tu4 /dev/urandom) % 4294967295 + 1 ))}
  work=$(mktemp -d)
  seeds=()
  [ -d "fuzz/seeds/$name" ] && seeds=("fuzz/seeds/$name")
  if "$build/fuzz/${name}_fuzz" -seed="$seed" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=0 -artifact_prefix="$build/artifacts/$name-" "$work" "${seeds[@]}" >"$build/$name.log" 2>&1; then
    echo "fuzz $name: seed $seed, ${seconds}s, no failure ($(ls "$work" | wc -l) corpus inputs)"
  else
    echo "fuzz $name: FAILED with seed $seed, see $build/$name.log and $build/artifacts/"
    Report "$build/$name.log"
    echo "fuzz $name: again with FUZZ_SEED=$seed FUZZ_TARGETS=$name bash fuzz/run.sh;" \
         "keep the input that failed as a file of fuzz/regressions/$name/"
    status=1
  fi
  rm -rf "$work"
done
exit $status
