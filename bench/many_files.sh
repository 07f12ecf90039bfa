#!/usr/bin/env bash
# Times one job of many small files against the same bytes as one file:
# FILES files (default 10,000) of LINES lines each (default 20, some 770
# bytes), given after "--", against their concatenation given with -i, both
# `leaftrim --run` into a fresh file, and `cat` of the files (what opening
# and reading that many files costs the machine at the least), in rounds
# that take turns at going first. The figures are the medians of the
# rounds' ratios (many / one, many / cat), beside the median times; the
# goal is at most 2 against one file. Then the peak memory of the job
# of FILES files against one of a tenth as many and the one file, which
# stays flat where the job holds a file at a time. Documents too (PDF, with
# a bookmark per file) where DOCUMENTS=1, on a tenth of the files.
#
#   bench/many_files.sh            (after `make bench` or `make build`)
#   FILES=20000 RUNS=11 PIN_CPU=3 bench/many_files.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${LEAFTRIM:-$root/build/leaftrim}")
files=${FILES:-10000}
lines=${LINES:-20}
runs=${RUNS:-7}
pin=${PIN_CPU:-}
[ -x "$program" ] || { echo "no program at $program; run make build first" >&2; exit 2; }
on=()
[ -n "$pin" ] && on=(taskset -c "$pin")

work=$(mktemp -d "${TMPDIR:-/tmp}/leaftrim-many-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# shellcheck source=bench/inputs.sh
. "$root/bench/inputs.sh"

# The files, each LINES lines of the usual text, and their concatenation.
mkdir src
make_text $((files * lines)) all.txt
split -a 6 -d -l "$lines" all.txt src/f
mapfile -t names < <(printf '%s\n' src/f* | sort)
write_settings "" job.dat
echo "input: ${#names[@]} files of $lines lines, $(stat -c %s all.txt) bytes in all; $runs rounds${pin:+, on CPU $pin}"

many() { "${on[@]}" "$program" --run job.dat -q -o many.txt --overwrite -- "${names[@]}"; }
one() { "${on[@]}" "$program" --run job.dat -q -i all.txt -o one.txt --overwrite; }
# The files read once, and nothing else: what opening as many files costs
# this machine, under any job of them.
floor() { "${on[@]}" cat -- "${names[@]}" >/dev/null; }

# The same body lines, file after file.
many && one
[ "$(grep -c '^0' many.txt)" = "$(grep -c '^0' one.txt)" ] || { echo "the two jobs hold different lines" >&2; exit 1; }

ratios=() floors=() many_t=() one_t=() cat_t=()
for ((r = 0; r < runs; r++)); do
  if ((r % 2 == 0)); then
    m=$(seconds many); o=$(seconds one); c=$(seconds floor)
  else
    c=$(seconds floor); o=$(seconds one); m=$(seconds many)
  fi
  many_t+=("$m") one_t+=("$o") cat_t+=("$c")
  ratios+=("$(awk -v m="$m" -v o="$o" 'BEGIN { printf "%.3f\n", m / o }')")
  floors+=("$(awk -v m="$m" -v c="$c" 'BEGIN { printf "%.3f\n", m / c }')")
done
echo "many files: $(printf '%s\n' "${many_t[@]}" | median) s, one file: $(printf '%s\n' "${one_t[@]}" | median) s," \
     "many / one: $(printf '%s\n' "${ratios[@]}" | median) (goal: at most 2)"
echo "cat of the files alone: $(printf '%s\n' "${cat_t[@]}" | median) s, many / cat: $(printf '%s\n' "${floors[@]}" | median)"

if [ -x /usr/bin/time ]; then
  peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }
  tenth=("${names[@]:0:$((files / 10))}")
  echo "peak memory (KB): ${#tenth[@]} files $(peak "$program" --run job.dat -q -o /dev/null -- "${tenth[@]}")," \
       "${#names[@]} files $(peak "$program" --run job.dat -q -o /dev/null -- "${names[@]}")," \
       "one file $(peak "$program" --run job.dat -q -i all.txt -o /dev/null)"
else
  echo "no /usr/bin/time: peak memory not measured"
fi

if [ "${DOCUMENTS:-0}" = 1 ]; then
  tenth=("${names[@]:0:$((files / 10))}")
  cat "${tenth[@]}" >part.txt
  m=$(seconds "$program" --run job.dat -q -o many.pdf --overwrite -- "${tenth[@]}")
  o=$(seconds "$program" --run job.dat -q -i part.txt -o one.pdf --overwrite)
  echo "PDF: ${#tenth[@]} files $m s, the same bytes as one file $o s," \
       "many / one: $(awk -v m="$m" -v o="$o" 'BEGIN { printf "%.3f\n", m / o }')"
fi
