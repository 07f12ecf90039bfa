#!/usr/bin/env bash
# Times a whole job of the headless job runner (count and compose) against
# `pr -l 60` and `cat` on the same 1,000,000-line text file, several runs
# each, interleaved, and prints the medians and their ratios. Then compares
# the runner's peak memory on a 1 MB and a 100 MB input, and last times the
# same job on a real terminal (bench/terminal.sh; NO_TERMINAL=1 skips it).
#
#   bench/compare.sh            (after `make bench`)
#   RUNS=9 LEAFTRIM_JOB=build-x/leaftrim-job bench/compare.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
job=$(realpath "${LEAFTRIM_JOB:-$root/build/leaftrim-job}")
runs=${RUNS:-7}
[ -x "$job" ] || { echo "no job runner at $job; run make bench first" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/leaftrim-compare-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# LINES lines of 8 to 67 characters (about 38.5 bytes a line with its LF).
make_text() {
  awk -v n="$1" 'BEGIN {
    words = "The quick brown fox jumps over the lazy dog, then sleeps in the sun"
    for (i = 1; i <= n; i++) printf "%07d %s\n", i, substr(words, 1, (i * 37) % 60)
  }' >"$2"
}

# The job's settings, in the settings file's own format: the defaults with
# the two file names.
write_settings() {
  printf '%s\r\n' "$1" "$2" "" 176 "" 3 5 L R 50 0 1 "" R L "" 196 60 >"$3"
}

seconds() { # command... : runs it, prints its wall time in seconds
  local start=$EPOCHREALTIME
  "$@"
  local end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

make_text 1000000 text.txt
write_settings text.txt job.out job.dat
echo "input: $(wc -l <text.txt) lines, $(stat -c %s text.txt) bytes; $runs runs each"

run_job() { "$job" job.dat; }
run_pr() { pr -l 60 text.txt >pr.out; }
run_cat() { cat text.txt >cat.out; }

run_job; run_pr; run_cat   # warm the page cache
: >times.job; : >times.pr; : >times.cat
for ((r = 0; r < runs; r++)); do
  seconds run_job >>times.job
  seconds run_pr >>times.pr
  seconds run_cat >>times.cat
done
t_job=$(median <times.job); t_pr=$(median <times.pr); t_cat=$(median <times.cat)

awk -v j="$t_job" -v p="$t_pr" -v c="$t_cat" 'BEGIN {
  printf "median seconds: leaftrim-job %.4f   pr -l 60 %.4f   cat %.4f\n", j, p, c
  printf "pr / leaftrim-job  = %.2f   (goal: at least 4)   %s\n", p / j, (p / j >= 4) ? "met" : "NOT met"
  printf "leaftrim-job / cat = %.2f   (goal: at most 3)    %s\n", j / c, (j / c <= 3) ? "met" : "NOT met"
}'
echo "output: leaftrim-job $(stat -c %s job.out) bytes, pr $(stat -c %s pr.out) bytes"

# Peak memory does not grow with the input.
if [ -x /usr/bin/time ]; then
  make_text 26000 small.txt      # about 1 MB
  make_text 2600000 big.txt      # about 100 MB
  write_settings small.txt small.out small.dat
  write_settings big.txt big.out big.dat
  peak() { /usr/bin/time -f %M "$job" "$1" 2>&1 >/dev/null | tail -n 1; }
  echo "peak memory (KB): $(stat -c %s small.txt)-byte input $(peak small.dat)," \
       "$(stat -c %s big.txt)-byte input $(peak big.dat)"
else
  echo "no /usr/bin/time: peak memory not measured"
fi

if [ -z "${NO_TERMINAL:-}" ]; then
  echo
  echo "--- the same job on a real terminal ---"
  LEAFTRIM_JOB="$job" RUNS="$runs" bash "$root/bench/terminal.sh"
fi
