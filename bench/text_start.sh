#!/usr/bin/env bash
# A text job and --version against a program without the paper floor
# (PLAIN: a build of the tree from before documents, say), which the
# document module's split is to match: the shared objects each loads at
# its start (ldd); --version's wall time, in rounds of BATCH runs of each,
# one program after the other in an order that turns round from one round
# to the next, the figure the median of the rounds' ratios; and the peak
# memory of --version and of the text job on a 1 MB and a 100 MB input.
#
#   PLAIN=/path/to/leaftrim bench/text_start.sh    (RUNS=11, BATCH=200)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${LEAFTRIM:-$root/build/leaftrim}")
plain=${PLAIN:-}
runs=${RUNS:-11}
batch=${BATCH:-200}
[ -x "$program" ] || { echo "no program at $program; run make first" >&2; exit 2; }
[ -n "$plain" ] && [ -x "$plain" ] || { echo "PLAIN names no program without the paper floor" >&2; exit 2; }
plain=$(realpath "$plain")

work=$(mktemp -d "${TMPDIR:-/tmp}/leaftrim-start-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# shellcheck source=bench/inputs.sh
. "$root/bench/inputs.sh"

echo "program: $program"
echo "without the paper floor: $plain"
echo "shared objects at the start (ldd): $(ldd "$program" | wc -l), without the paper floor $(ldd "$plain" | wc -l)"

versions() { # PROGRAM: the wall time of BATCH runs of PROGRAM --version
  local start=$EPOCHREALTIME i
  for ((i = 0; i < batch; i++)); do "$1" --version >/dev/null; done
  local end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }'
}
versions "$program" >/dev/null
versions "$plain" >/dev/null
: >rounds
for ((r = 0; r < runs; r++)); do
  if ((r % 2 == 0)); then a=$(versions "$program"); b=$(versions "$plain"); else b=$(versions "$plain"); a=$(versions "$program"); fi
  echo "$a $b" >>rounds
done
awk -v n="$batch" '{ print 1000 * $1 / n }' rounds | median >t.program
awk -v n="$batch" '{ print 1000 * $2 / n }' rounds | median >t.plain
awk '{ print $1 / $2 }' rounds | median >t.ratio
awk -v a="$(cat t.program)" -v b="$(cat t.plain)" -v r="$(cat t.ratio)" 'BEGIN {
  printf "--version, median ms a run: %.3f, without the paper floor %.3f; ratio %.3f   (goal: within 5%%)   %s\n", a, b, r,
         (r <= 1.05 && r >= 0.95) ? "met" : "NOT met"
}'

if [ -x /usr/bin/time ]; then
  peak() { # command...: its peak memory in KB, the median of 5 runs
    local i
    for ((i = 0; i < 5; i++)); do /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; done | median
  }
  make_text 26000 small.txt     # about 1 MB
  make_text 2600000 middle.txt  # about 100 MB
  write_settings small.txt small.dat
  write_settings middle.txt middle.dat
  for what in version small middle; do
    case $what in
      version) a=$(peak "$program" --version); b=$(peak "$plain" --version) ;;
      *) a=$(peak "$program" -r "$what.dat" -o out.txt --overwrite -q)
         b=$(peak "$plain" -r "$what.dat" -o out.txt --overwrite -q) ;;
    esac
    awk -v w="$what" -v a="$a" -v b="$b" 'BEGIN {
      printf "peak memory (KB), %s: %d, without the paper floor %d; ratio %.3f   %s\n", w, a, b, a / b,
             (a <= 1.05 * b) ? "met" : "NOT met"
    }'
  done
else
  echo "no /usr/bin/time: peak memory not measured"
fi
