#!/usr/bin/env bash
# Times a listing: `leaftrim --run --wrap=word --line-numbers` on a
# 1,000,000-line text file (38.5 MB) against `pr -n -l 60` on the same
# input, into /dev/null and into a file, in rounds: each round runs every
# command once, in an order that turns round from one round to the next. The
# figures are the medians of the rounds' ratios. The same job at
# --width=40 (where about half the lines wrap) and the plain job without a
# listing run in the same rounds, for the listing's own cost. Then the peak
# memory of the listing on a 1 MB and a 400 MB input.
#
#   bench/listing.sh            (after `make build`)
#   RUNS=21 PIN_CPU=3 LEAFTRIM=build-x/leaftrim bench/listing.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${LEAFTRIM:-$root/build/leaftrim}")
runs=${RUNS:-11}
pin=${PIN_CPU:-}
[ -x "$program" ] || { echo "no program at $program; run make build first" >&2; exit 2; }
on=()
[ -n "$pin" ] && on=(taskset -c "$pin")

work=$(mktemp -d "${TMPDIR:-/tmp}/leaftrim-listing-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# shellcheck source=bench/inputs.sh
. "$root/bench/inputs.sh"

make_text 1000000 text.txt
write_settings text.txt job.dat
echo "input: $(wc -l <text.txt) lines, $(stat -c %s text.txt) bytes; $runs rounds${pin:+, on CPU $pin}"

listing() { "${on[@]}" "$program" --run job.dat -o "$1" --overwrite --wrap=word --line-numbers 2>/dev/null; }
narrow() { "${on[@]}" "$program" --run job.dat -o "$1" --overwrite --wrap=word --line-numbers --width=40 2>/dev/null; }
plain() { "${on[@]}" "$program" --run job.dat -o "$1" --overwrite 2>/dev/null; }
pr_n() { "${on[@]}" pr -n -l 60 text.txt >"$1"; }
commands=(listing narrow plain pr_n)

# Warms the page cache and the programs, and checks the listing's pages:
# as many body lines as input lines, each numbered, at 80 columns; at 40,
# more body lines than input lines.
for c in "${commands[@]}"; do "$c" "warm.$c"; done
numbered=$(grep -c -a -E '^ *[0-9]+ [0-9]{7} ' warm.listing || true)
[ "$numbered" = 1000000 ] || { echo "the listing numbers $numbered lines, not 1000000" >&2; exit 1; }
[ "$(grep -c -a -E '^ {8}' warm.narrow)" -gt 0 ] || { echo "the narrow listing wraps no line" >&2; exit 1; }
echo "output: listing $(stat -c %s warm.listing) bytes, at --width=40 $(stat -c %s warm.narrow)," \
     "plain $(stat -c %s warm.plain), pr -n $(stat -c %s warm.pr_n)"
rm -f ./warm.*

: >rounds.file
: >rounds.null
for ((r = 0; r < runs; r++)); do
  order=("${commands[@]}")
  if ((r % 2 == 1)); then order=(pr_n plain narrow listing); fi
  for target in file null; do
    declare -A t=()
    for c in "${order[@]}"; do
      if [ "$target" = file ]; then
        t[$c]=$(seconds "$c" "out.$c")
        rm -f "out.$c"
      else
        t[$c]=$(seconds "$c" /dev/null)
      fi
    done
    echo "${t[listing]} ${t[narrow]} ${t[plain]} ${t[pr_n]}" >>"rounds.$target"
    unset t
  done
done

report() { # FILE WHERE
  local f=$1
  col() { awk -v c="$1" '{ print $c }' "$f" | median; }
  ratio() { awk -v a="$1" -v b="$2" '{ print $a / $b }' "$f" | median; }
  awk -v where="$2" -v tl="$(col 1)" -v tn="$(col 2)" -v tp="$(col 3)" -v tr="$(col 4)" \
      -v pl="$(ratio 4 1)" -v pn="$(ratio 4 2)" -v lp="$(ratio 1 3)" -v np="$(ratio 2 3)" 'BEGIN {
    printf "--- into %s ---\n", where
    printf "median seconds: --wrap=word --line-numbers %.4f  at --width=40 %.4f  |  plain --run %.4f  |  pr -n -l 60 %.4f\n",
           tl, tn, tp, tr
    printf "pr -n / listing = %.2f   (goal: at least 5)   %s\n", pl, (pl >= 5) ? "met" : "NOT met"
    printf "pr -n / listing at --width=40 = %.2f\n", pn
    printf "listing / plain = %.2f   at --width=40 / plain = %.2f\n", lp, np
  }'
}
report rounds.file "a file"
report rounds.null /dev/null

# Peak memory does not grow with the input.
if [ -x /usr/bin/time ]; then
  make_text 26000 small.txt    # about 1 MB
  make_text 10400000 big.txt   # about 400 MB
  for size in small big; do write_settings "$size.txt" "$size.dat"; done
  peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }
  echo "peak memory (KB), listing: $(stat -c %s small.txt)-byte input" \
       "$(peak "$program" --run small.dat -o /dev/null --overwrite --wrap=word --line-numbers)," \
       "$(stat -c %s big.txt)-byte input" \
       "$(peak "$program" --run big.dat -o /dev/null --overwrite --wrap=word --line-numbers)"
  echo "peak memory (KB), listing of standard input (kept for the count): $(stat -c %s big.txt)-byte input" \
       "$(peak sh -c "\"$program\" --run big.dat -i - -o /dev/null --overwrite --wrap=word --line-numbers <big.txt")"
  rm -f small.txt big.txt
else
  echo "no /usr/bin/time: peak memory not measured"
fi
