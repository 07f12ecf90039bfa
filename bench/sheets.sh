#!/usr/bin/env bash
# Times two pages to a sheet against one, the same 1,000,000-line text
# (20,000 pages) as a PDF, in rounds: each round runs both, one after the
# other, in an order that turns round from one round to the next. The
# figure is the median of the rounds' ratios, the median times beside it;
# then the peak memory of each.
#
#   bench/sheets.sh            (after `make`; RUNS=5 by default)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${LEAFTRIM:-$root/build/leaftrim}")
runs=${RUNS:-5}
[ -x "$program" ] || { echo "no program at $program; run make first" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/leaftrim-sheets-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# shellcheck source=bench/inputs.sh
. "$root/bench/inputs.sh"

seconds() { # command... : runs it, prints its wall time in seconds
  local start=$EPOCHREALTIME
  "$@"
  local end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }'
}

make_text 1000000 in.txt
write_settings in.txt job.dat
one() { "$program" -r job.dat -o one.pdf --overwrite -q; }
two() { "$program" -r job.dat -o two.pdf --overwrite -q --nup=2; }

one
two
echo "input: $(wc -l <in.txt) lines; 1 up: $(pdfinfo one.pdf | awk '/^Pages:/ { print $2 }') sheets," \
     "$(stat -c %s one.pdf) bytes; 2 up: $(pdfinfo two.pdf | awk '/^Pages:/ { print $2 }') sheets," \
     "$(stat -c %s two.pdf) bytes; $runs rounds"

: >rounds
for ((r = 0; r < runs; r++)); do
  if ((r % 2 == 0)); then a=$(seconds one); b=$(seconds two); else b=$(seconds two); a=$(seconds one); fi
  echo "$a $b" >>rounds
done
awk '{ print $1 }' rounds | median >t.one
awk '{ print $2 }' rounds | median >t.two
awk '{ print $2 / $1 }' rounds | median >t.ratio
awk -v a="$(cat t.one)" -v b="$(cat t.two)" -v r="$(cat t.ratio)" 'BEGIN {
  printf "median seconds: 1 up %.3f  2 up %.3f\n", a, b
  printf "2 up / 1 up = %.3f   (goal: at most 1.10)   %s\n", r, (r <= 1.10) ? "met" : "NOT met"
}'

if [ -x /usr/bin/time ]; then
  peak() { /usr/bin/time -f %M "$program" -r job.dat -o peak.pdf --overwrite -q "$@" 2>&1 >/dev/null | tail -n 1; }
  echo "peak memory (KB): 1 up $(peak), 2 up $(peak --nup=2), 4 up $(peak --nup=4)   (goal: under 65536)"
else
  echo "no /usr/bin/time: peak memory not measured"
fi
