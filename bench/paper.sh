#!/usr/bin/env bash
# Times the pages of a 1,000,000-line text (20,000 pages) written as a PDF
# against the quickest other route to a PDF of that text, `enscript -q -o
# x.ps in.txt && ps2pdf x.ps x.pdf`, in rounds: each round runs both, one
# after the other, in an order that turns round from one round to the next.
# The figure is the median of the rounds' ratios (a drift in the machine's
# speed between rounds does not move it), with the median times beside it.
# Then what writing the document aside costs against writing it straight
# through, and the PDF's peak memory on a 1 MB and a 400 MB input: a page at
# a time, it does not grow with the input.
#
#   bench/paper.sh             (after `make`; RUNS=5 by default)
# enscript and ghostscript are for this comparison only; without them the
# peer is skipped with a message.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${LEAFTRIM:-$root/build/leaftrim}")
runs=${RUNS:-5}
[ -x "$program" ] || { echo "no program at $program; run make first" >&2; exit 2; }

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
    printf "PDF / (enscript + ps2pdf) = %.2f   (goal: at most 0.3)   %s\n", r, (r <= 0.3) ? "met" : "NOT met"
  }'
else
  echo "enscript or ps2pdf (ghostscript) missing: the comparison is skipped" \
       "(apt-get install -y enscript ghostscript); PDF alone: $(seconds pdf) s"
fi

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

# Peak memory does not grow with the input.
if [ -x /usr/bin/time ]; then
  make_text 26000 small.txt      # about 1 MB
  make_text 10400000 big.txt     # about 400 MB
  peak() {
    write_settings "$1" peak.dat
    /usr/bin/time -f %M "$program" -r peak.dat -o peak.pdf --overwrite -q 2>&1 >/dev/null | tail -n 1
  }
  echo "peak memory (KB): $(stat -c %s small.txt)-byte input $(peak small.txt)," \
       "$(stat -c %s big.txt)-byte input $(peak big.txt)   (goal: under 65536, and flat)"
else
  echo "no /usr/bin/time: peak memory not measured"
fi
