#!/usr/bin/env bash
# Times a whole job on a 1,000,000-line text file (38.5 MB) against a plain
# tight program of the same work (bench/reference.cpp, leaftrim-reference),
# `pr -l 60` and `cat`, into a file and into /dev/null, in rounds: each round
# runs every command once, one after the other, in an order that turns round
# from one round to the next, each writing a fresh file in the same folder
# (its old outputs are removed outside the timed runs). The figures are the
# medians of the rounds' ratios, so a drift in the machine's speed between
# rounds does not move them, and the median times beside them.
#
# Two jobs are timed, each against the reference doing the same:
# - the form's job (bench/form_job.cpp, headless): the first-line test, the
#   count for the progress bar, the pages; against the reference with its
#   count;
# - `leaftrim --run` as users run it from a script (standard error no
#   terminal: no progress line, so no count); against the reference with
#   --no-count.
# And the same run with --encoding=utf-8 --line-ends=lf, the pages for Linux
# tools, against the default run in the same round.
# Before timing, the pages of all four default jobs are checked to be the
# same bytes, and the UTF-8 run's to be those pages in UTF-8 with LF.
# Then the peak memory of both jobs on a 1 MB and a 400 MB input, and last
# the form's job on a real terminal (bench/terminal.sh; NO_TERMINAL=1 skips
# it).
#
#   bench/compare.sh            (after `make bench`)
#   RUNS=21 PIN_CPU=3 LEAFTRIM=build-x/leaftrim bench/compare.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${LEAFTRIM:-$root/build/leaftrim}")
bin=$(dirname "$program")/bench
form_job=$(realpath "${FORM_JOB:-$bin/leaftrim-form-job}")
reference=$(realpath "${REFERENCE:-$bin/leaftrim-reference}")
runs=${RUNS:-11}
pin=${PIN_CPU:-}   # a CPU number: every timed command runs on it (taskset)
for p in "$program" "$form_job" "$reference"; do
  [ -x "$p" ] || { echo "no program at $p; run make bench first" >&2; exit 2; }
done
on=()
[ -n "$pin" ] && on=(taskset -c "$pin")

work=$(mktemp -d "${TMPDIR:-/tmp}/leaftrim-compare-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# shellcheck source=bench/inputs.sh
. "$root/bench/inputs.sh"

make_text 1000000 text.txt
write_settings text.txt null.dat /dev/null
echo "input: $(wc -l <text.txt) lines, $(stat -c %s text.txt) bytes; $runs rounds${pin:+, on CPU $pin}"

# OUT is a file name or /dev/null. The form's job asks before it writes over
# a file that exists; its driver answers OVERWRITE, which /dev/null needs.
# Standard error is not a terminal here, as in a script: no progress line.
# A file's settings are written before its run (form_settings).
form() { if [ "$1" = /dev/null ]; then "${on[@]}" "$form_job" null.dat; else "${on[@]}" "$form_job" "form.dat.$1"; fi; }
form_settings() { write_settings text.txt "form.dat.$1" "$1"; }
run() { "${on[@]}" "$program" --run null.dat -o "$1" --overwrite 2>/dev/null; }
run_utf8() { "${on[@]}" "$program" --run null.dat -o "$1" --overwrite --encoding=utf-8 --line-ends=lf 2>/dev/null; }
ref() { "${on[@]}" "$reference" text.txt "$1"; }
ref_nocount() { "${on[@]}" "$reference" --no-count text.txt "$1"; }
pr_() { "${on[@]}" pr -l 60 text.txt >"$1"; }
cat_() { "${on[@]}" cat text.txt >"$1"; }
commands=(form ref run ref_nocount pr_ cat_ run_utf8)

# Warms the page cache and the programs, and checks the pages.
form_settings warm.form
form_settings out.form
for c in "${commands[@]}"; do "$c" "warm.$c"; done
for c in ref run ref_nocount; do
  cmp -s warm.form "warm.$c" || { echo "the pages of $c differ from the form's job" >&2; exit 1; }
done
# Back to CR LF: each LF a CR LF, and the line end a page's bare form feed
# has in CR LF pages put back after it.
iconv -f UTF-8 -t IBM437 warm.run_utf8 | perl -pe 's/\n/\r\n/; s/^\f/\f\r\n/' | cmp -s warm.form - ||
  { echo "the UTF-8 pages are not the form's job's pages in UTF-8 with LF" >&2; exit 1; }
echo "output: $(stat -c %s warm.form) bytes from each job and the reference (pr: $(stat -c %s warm.pr_) bytes)"
rm -f ./warm.*

# One line per round and output: the seven times, in the order of commands.
: >rounds.file
: >rounds.null
for ((r = 0; r < runs; r++)); do
  order=("${commands[@]}")
  if ((r % 2 == 1)); then order=(run_utf8 cat_ pr_ ref_nocount run ref form); fi
  for target in file null; do
    declare -A t=()
    for c in "${order[@]}"; do
      if [ "$target" = file ]; then
        t[$c]=$(seconds "$c" "out.$c")
        rm -f "out.$c"   # outside the timed runs
      else
        t[$c]=$(seconds "$c" /dev/null)
      fi
    done
    echo "${t[form]} ${t[ref]} ${t[run]} ${t[ref_nocount]} ${t[pr_]} ${t[cat_]} ${t[run_utf8]}" >>"rounds.$target"
    unset t
  done
done

report() { # FILE WHERE
  local f=$1
  col() { awk -v c="$1" '{ print $c }' "$f" | median; }
  ratio() { awk -v a="$1" -v b="$2" '{ print $a / $b }' "$f" | median; }
  awk -v where="$2" -v tf="$(col 1)" -v tr="$(col 2)" -v tu="$(col 3)" -v tn="$(col 4)" -v tp="$(col 5)" \
      -v tc="$(col 6)" -v fr="$(ratio 1 2)" -v un="$(ratio 3 4)" -v pf="$(ratio 5 1)" -v pu="$(ratio 5 3)" \
      -v fc="$(ratio 1 6)" -v uc="$(ratio 3 6)" -v t8="$(col 7)" -v u8="$(ratio 7 3)" 'BEGIN {
    printf "--- into %s ---\n", where
    printf "median seconds: form job %.4f  reference %.4f  |  leaftrim --run %.4f  reference --no-count %.4f  |  pr -l 60 %.4f  cat %.4f\n",
           tf, tr, tu, tn, tp, tc
    printf "form job / reference              = %.2f   (goal: at most 1.3)   %s\n", fr, (fr <= 1.3) ? "met" : "NOT met"
    printf "leaftrim --run / reference --no-count = %.2f   (goal: at most 1.3)   %s\n", un, (un <= 1.3) ? "met" : "NOT met"
    printf "pr / form job = %.2f   pr / leaftrim --run = %.2f   (goal: at least 6)   %s\n", pf, pu,
           (pf >= 6 && pu >= 6) ? "met" : "NOT met"
    printf "form job / cat = %.2f   leaftrim --run / cat = %.2f\n", fc, uc
    printf "leaftrim --run --encoding=utf-8 --line-ends=lf %.4f s; / leaftrim --run = %.2f   (goal: at most 1.15)   %s\n",
           t8, u8, (u8 <= 1.15) ? "met" : "NOT met"
  }'
}
report rounds.file "a file"
report rounds.null /dev/null

# Peak memory does not grow with the input.
if [ -x /usr/bin/time ]; then
  make_text 26000 small.txt      # about 1 MB
  make_text 10400000 big.txt     # about 400 MB
  for size in small big; do
    write_settings "$size.txt" "$size.dat" /dev/null
  done
  peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }
  echo "peak memory (KB), form job: $(stat -c %s small.txt)-byte input $(peak "$form_job" small.dat)," \
       "$(stat -c %s big.txt)-byte input $(peak "$form_job" big.dat)"
  echo "peak memory (KB), leaftrim --run: $(stat -c %s small.txt)-byte input" \
       "$(peak "$program" --run small.dat -o /dev/null --overwrite)," \
       "$(stat -c %s big.txt)-byte input $(peak "$program" --run big.dat -o /dev/null --overwrite)"
  rm -f small.txt big.txt
else
  echo "no /usr/bin/time: peak memory not measured"
fi

if [ -z "${NO_TERMINAL:-}" ]; then
  echo
  echo "--- the form's job on a real terminal ---"
  FORM_JOB="$form_job" RUNS="$runs" PIN_CPU="$pin" bash "$root/bench/terminal.sh"
fi
