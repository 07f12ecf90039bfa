#!/usr/bin/env bash
# Times a whole job of `leaftrim --run` against `pr -l 60` and `cat` on the
# same 1,000,000-line text file, in rounds: each round runs the job, pr and
# cat one after the other, each writing a fresh file in the same folder (so
# no run pays for emptying an earlier output), and gives the two ratios of
# that round; the medians of the ratios and of the times are reported. Then
# compares the job's peak memory on a 1 MB and a 100 MB input, and last
# times the form's job on a real terminal (bench/terminal.sh; NO_TERMINAL=1
# skips it).
#
#   bench/compare.sh            (after `make bench`)
#   RUNS=9 LEAFTRIM=build-x/leaftrim bench/compare.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${LEAFTRIM:-$root/build/leaftrim}")
runs=${RUNS:-7}
[ -x "$program" ] || { echo "no program at $program; run make bench first" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/leaftrim-compare-XXXXXX")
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

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

make_text 1000000 text.txt
write_settings text.txt job.dat
echo "input: $(wc -l <text.txt) lines, $(stat -c %s text.txt) bytes; $runs rounds"

# Standard error is not a terminal here, as in a script: no progress line.
run_job() { "$program" --run job.dat -o "job.$1.out" 2>/dev/null; }
run_pr() { pr -l 60 text.txt >"pr.$1.out"; }
run_cat() { cat text.txt >"cat.$1.out"; }

run_job warm; run_pr warm; run_cat warm   # the page cache and the programs
cmp -s job.warm.out <("$program" --run job.dat -o - 2>/dev/null) || { echo "the job's pages differ" >&2; exit 1; }
echo "output: leaftrim $(stat -c %s job.warm.out) bytes, pr $(stat -c %s pr.warm.out) bytes"
rm -f ./*.warm.out
: >rounds
for ((r = 0; r < runs; r++)); do
  j=$(seconds run_job "$r"); p=$(seconds run_pr "$r"); c=$(seconds run_cat "$r")
  echo "$j $p $c" >>rounds
  rm -f "job.$r.out" "pr.$r.out" "cat.$r.out"   # outside the timed runs
done

t_job=$(awk '{ print $1 }' rounds | median); t_pr=$(awk '{ print $2 }' rounds | median)
t_cat=$(awk '{ print $3 }' rounds | median)
r_pr=$(awk '{ print $2 / $1 }' rounds | median); r_cat=$(awk '{ print $1 / $3 }' rounds | median)
awk -v j="$t_job" -v p="$t_pr" -v c="$t_cat" -v rp="$r_pr" -v rc="$r_cat" 'BEGIN {
  printf "median seconds: leaftrim --run %.4f   pr -l 60 %.4f   cat %.4f\n", j, p, c
  printf "median of the rounds: pr / leaftrim  = %.2f   (goal: at least 4)   %s\n", rp, (rp >= 4) ? "met" : "NOT met"
  printf "median of the rounds: leaftrim / cat = %.2f   (goal: at most 3)    %s\n", rc, (rc <= 3) ? "met" : "NOT met"
}'

# Peak memory does not grow with the input.
if [ -x /usr/bin/time ]; then
  make_text 26000 small.txt      # about 1 MB
  make_text 2600000 big.txt      # about 100 MB
  write_settings small.txt small.dat
  write_settings big.txt big.dat
  peak() { /usr/bin/time -f %M "$program" --run "$1" -o /dev/null --overwrite 2>&1 >/dev/null | tail -n 1; }
  echo "peak memory (KB): $(stat -c %s small.txt)-byte input $(peak small.dat)," \
       "$(stat -c %s big.txt)-byte input $(peak big.dat)"
else
  echo "no /usr/bin/time: peak memory not measured"
fi

if [ -z "${NO_TERMINAL:-}" ]; then
  echo
  echo "--- the form's job on a real terminal ---"
  FORM_JOB="${FORM_JOB:-$(dirname "$program")/bench/leaftrim-form-job}" RUNS="$runs" bash "$root/bench/terminal.sh"
fi
