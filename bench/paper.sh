#!/usr/bin/env bash
# Times the pages of a 1,000,000-line text (20,000 pages) written as a PDF
# against the quickest other route to a PDF of that text, `enscript -q -o
# x.ps in.txt && ps2pdf x.ps x.pdf`, in rounds: each round runs both, one
# after the other, in an order that turns round from one round to the next.
# The figure is the median of the rounds' ratios (a drift in the machine's
# speed between rounds does not move it), with the median times beside it.
#
# Then how far the PDF is from the floor, in rounds of the same kind: the
# same pages by the document job alone (leaftrim-paper-floor), deflated and
# as they are, the text job of the same settings, and `cat` of its pages;
# what writing the document aside costs against writing it straight
# through; the PDF's peak memory on a 1 MB, a 100 MB and a 400 MB input (a
# page at a time, it does not grow with the input); where the PDF's time
# goes, by library (perf, where it is installed; the document writer is
# leaftrim-paper.so, the program's own code leaftrim); and, given PLAIN, a
# program without the paper floor, the text job's start and memory against
# it (bench/text_start.sh).
#
#   bench/paper.sh             (after `make bench`; RUNS=5 by default)
#   PLAIN=old/build/leaftrim bench/paper.sh
# enscript and ghostscript are for the comparison only, perf for the
# profile; without them that part is skipped with a message.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${LEAFTRIM:-$root/build/leaftrim}")
floor=$(realpath "${LEAFTRIM_PAPER_FLOOR:-$root/build/leaftrim-paper-floor}")
runs=${RUNS:-5}
[ -x "$program" ] || { echo "no program at $program; run make first" >&2; exit 2; }
[ -x "$floor" ] || { echo "no leaftrim-paper-floor at $floor; run make bench first" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/leaftrim-paper-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# shellcheck source=bench/inputs.sh
. "$root/bench/inputs.sh"

make_text 1000000 in.txt
write_settings in.txt job.dat
pdf() { "$program" -r job.dat -o out.pdf --overwrite -q; }
peer() { enscript -q -o x.ps in.txt && ps2pdf x.ps x.pdf; }

pdf
echo "input: $(wc -l <in.txt) lines, $(stat -c %s in.txt) bytes; PDF: $(pdfinfo out.pdf | awk '/^Pages:/ { print $2 }') pages," \
     "$(stat -c %s out.pdf) bytes; $runs rounds"

if command -v enscript >/dev/null && command -v ps2pdf >/dev/null; then
  : >rounds
  for ((r = 0; r < runs; r++)); do
    if ((r % 2 == 0)); then a=$(seconds pdf); b=$(seconds peer); else b=$(seconds peer); a=$(seconds pdf); fi
    echo "$a $b" >>rounds
    rm -f out.pdf x.ps x.pdf
  done
  awk '{ print $1 }' rounds | median >t.pdf
  awk '{ print $2 }' rounds | median >t.peer
  awk '{ print $1 / $2 }' rounds | median >t.ratio
  awk -v a="$(cat t.pdf)" -v b="$(cat t.peer)" -v r="$(cat t.ratio)" 'BEGIN {
    printf "median seconds: PDF %.3f  enscript + ps2pdf %.3f\n", a, b
    printf "PDF / (enscript + ps2pdf) = %.3f   (goal: at most 0.10)   %s\n", r, (r <= 0.10) ? "met" : "NOT met"
  }'
else
  echo "enscript or ps2pdf (ghostscript) missing: the comparison is skipped" \
       "(apt-get install -y enscript ghostscript); PDF alone: $(seconds pdf) s"
fi

# The floor: the document job alone (no command line, no file written
# aside), its streams deflated and not; the text job's pages of the same
# settings; and cat of those pages, which only moves their bytes.
floor_deflated() { rm -f floor1.pdf; "$floor" job.dat floor1.pdf 1; }
floor_plain() { rm -f floor0.pdf; "$floor" job.dat floor0.pdf 0; }
text() { "$program" -r job.dat -o out.txt --overwrite -q; }
copy() { cat out.txt >copy.txt; }
text
pdf
ways=(pdf floor_deflated floor_plain text copy)
: >floor
for ((r = 0; r < runs; r++)); do
  times=()
  if ((r % 2 == 0)); then
    for way in "${ways[@]}"; do times+=("$(seconds "$way")"); done
  else
    for ((w = ${#ways[@]} - 1; w >= 0; w--)); do times=("$(seconds "${ways[w]}")" "${times[@]}"); done
  fi
  echo "${times[*]}" >>floor
done
for ((w = 1; w <= ${#ways[@]}; w++)); do awk -v w="$w" '{ print $w }' floor | median >"t.floor$w"; done
awk -v p="$(cat t.floor1)" -v d="$(cat t.floor2)" -v u="$(cat t.floor3)" -v t="$(cat t.floor4)" -v c="$(cat t.floor5)" \
    -v ps="$(stat -c %s floor0.pdf)" -v ts="$(stat -c %s out.txt)" 'BEGIN {
  printf "median seconds: PDF %.3f  its pages alone %.3f, as they are (%d bytes) %.3f  text job %.3f  cat of its pages (%d bytes) %.3f\n", p, d, ps, u, t, ts, c
  printf "of the PDF: its deflate %.0f%%, its pages drawn as they are %.0f%% (the text job of the same pages: %.0f%%);" \
         " the command line and the document written aside %+.3f s\n", 100 * (d - u) / p, 100 * u / p, 100 * t / p, p - d
}'

# Writing aside costs one file with no name, one link (or rename) and, over
# an old file, one sync: against the same document written straight through
# to a file (standard output, as before documents were written aside), in
# rounds whose order turns round.
# Dated alike, the three give the same bytes.
export SOURCE_DATE_EPOCH=1766620800
through() { "$program" -r job.dat -o - --format=pdf -q >through.pdf; }
aside_new() { rm -f new.pdf; "$program" -r job.dat -o new.pdf -q; }
aside_old() { "$program" -r job.dat -o out.pdf --overwrite -q; }
pdf
: >aside
for ((r = 0; r < runs; r++)); do
  if ((r % 2 == 0)); then
    t=$(seconds through); n=$(seconds aside_new); o=$(seconds aside_old)
  else
    o=$(seconds aside_old); n=$(seconds aside_new); t=$(seconds through)
  fi
  echo "$t $n $o" >>aside
done
cmp -s through.pdf new.pdf && cmp -s through.pdf out.pdf || { echo "the three ways gave different documents" >&2; exit 1; }
awk '{ print $1 }' aside | median >t.through
awk '{ print $2 }' aside | median >t.new
awk '{ print $3 }' aside | median >t.old
awk '{ print $2 / $1 }' aside | median >r.new
awk '{ print $3 / $1 }' aside | median >r.old
awk -v t="$(cat t.through)" -v n="$(cat t.new)" -v o="$(cat t.old)" -v rn="$(cat r.new)" -v ro="$(cat r.old)" 'BEGIN {
  printf "median seconds: straight through %.3f  aside, new name %.3f  aside, over an old file (synced) %.3f\n", t, n, o
  printf "aside / through: new name %.3f, over an old file %.3f   (goal: nothing measurable, about 1.00)\n", rn, ro
}'
unset SOURCE_DATE_EPOCH

# Where the PDF's time goes, by library (the program's own code is
# "leaftrim").
if command -v perf >/dev/null && perf record -q -o perf.data "$program" -r job.dat -o out.pdf --overwrite -q 2>/dev/null; then
  echo "profile of one PDF, by library (perf):"
  perf report -i perf.data --no-children --sort dso -q 2>/dev/null | awk 'NF >= 2 && $1 + 0 >= 0.5 { printf "  %7s  %s\n", $1, $2 }'
else
  echo "no perf (or it may not sample here): the profile is skipped (apt-get install -y linux-perf)"
fi

# Peak memory does not grow with the input.
if [ -x /usr/bin/time ]; then
  rm -f out.txt copy.txt floor0.pdf floor1.pdf x.ps x.pdf
  peak() { # LINES: the PDF's peak memory in KB for a text of that many lines, and its size
    make_text "$1" peak.txt
    write_settings peak.txt peak.dat
    local kb
    kb=$(/usr/bin/time -f %M "$program" -r peak.dat -o peak.pdf --overwrite -q 2>&1 >/dev/null | tail -n 1)
    echo "$(stat -c %s peak.txt)-byte input $kb"
    rm -f peak.txt peak.pdf
  }
  small=$(peak 26000)      # about 1 MB
  middle=$(peak 2600000)   # about 100 MB
  big=$(peak 10400000)     # about 400 MB
  echo "peak memory (KB): $small, $middle, $big   (goal: at most 16384, and flat)"
  awk -v a="${small##* }" -v b="${middle##* }" -v c="${big##* }" 'BEGIN {
    most = a; if (b > most) most = b; if (c > most) most = c
    printf "largest %d KB, %d KB above the 1 MB input   %s\n", most, most - a, (most <= 16384) ? "met" : "NOT met"
  }'
else
  echo "no /usr/bin/time: peak memory not measured"
fi

if [ -n "${PLAIN:-}" ]; then
  LEAFTRIM="$program" bash "$root/bench/text_start.sh"
else
  echo "no PLAIN (a program without the paper floor): the text job's start is not compared"
fi
