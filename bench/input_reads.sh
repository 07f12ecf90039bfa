#!/usr/bin/env bash
# How often a job reads its input, under strace: for the form's job
# (bench/form_job.cpp, headless) and for `leaftrim --run`, each as text and
# as a PDF, with a layout without words and with "{page} of {pages}" in the
# top header, it counts the input's opens, the looks at its name (stat,
# access), the rewinds (lseek to its start) and the passes through it (the
# bytes read from it over its size). Then the median wall time of each job
# over a larger input, for what those passes cost.
#
#   bench/input_reads.sh        (after `make bench`; RUNS=5 by default)
#   LEAFTRIM=build-x/leaftrim FORM_JOB=build-x/bench/leaftrim-form-job bench/input_reads.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${LEAFTRIM:-$root/build/leaftrim}")
bin=$(dirname "$program")/bench
form_job=$(realpath "${FORM_JOB:-$bin/leaftrim-form-job}")
runs=${RUNS:-5}
for p in "$program" "$form_job"; do
  [ -x "$p" ] || { echo "no program at $p; run make bench first" >&2; exit 2; }
done
command -v strace >/dev/null || { echo "strace is missing (apt-get install -y strace)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/leaftrim-reads-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# shellcheck source=bench/inputs.sh
. "$root/bench/inputs.sh"

# settings INPUT FILE OUTPUT TOPHEADER: the defaults with those.
settings() { printf '%s\r\n' "$1" "$3" "$4" 176 "" 3 5 L R 50 0 1 "" R L "" 196 60 >"$2"; }
words='{page} of {pages}'

# command_of NAME: the command of the job of that name, in cmd.
command_of() {
  case $1 in
    form-*) cmd=("$form_job" "$1.dat") ;;
    run-text) cmd=("$program" --run plain.dat -o out.txt -q) ;;
    run-text-pages) cmd=("$program" --run pages.dat -o out.txt -q) ;;
    run-pdf) cmd=("$program" --run plain.dat -o out.pdf -q) ;;
    run-pdf-pages) cmd=("$program" --run pages.dat -o out.pdf -q) ;;
  esac
}
# job NAME: runs it once, its output removed first (the form would ask).
job() {
  rm -f out.txt out.pdf
  command_of "$1"
  "${cmd[@]}"
}
jobs=(form-text form-text-pages form-pdf form-pdf-pages run-text run-text-pages run-pdf run-pdf-pages)

prepare() { # INPUT
  settings "$1" form-text.dat out.txt ""
  settings "$1" form-text-pages.dat out.txt "$words"
  settings "$1" form-pdf.dat out.pdf ""
  settings "$1" form-pdf-pages.dat out.pdf "$words"
  settings "$1" plain.dat "" ""
  settings "$1" pages.dat "" "$words"
}

make_text 20000 in.txt
prepare in.txt
size=$(stat -c %s in.txt)
echo "input: $(wc -l <in.txt) lines, $size bytes"
printf '%-16s %6s %6s %8s %7s\n' job opens looks rewinds passes
for j in "${jobs[@]}"; do
  rm -f out.txt out.pdf
  command_of "$j"
  strace -f -y -o trace.txt -e trace=openat,open,stat,lstat,newfstatat,statx,access,faccessat,faccessat2,lseek,read \
    "${cmd[@]}" >/dev/null 2>&1
  opens=$(grep -cE 'open(at)?\(.*"in\.txt"' trace.txt || true)
  looks=$(grep -cE '(stat|statx|newfstatat|access|faccessat2?)\(AT_FDCWD[^,]*, "in\.txt"|^[0-9]+ +(stat|lstat|access)\("in\.txt"' trace.txt || true)
  rewinds=$(grep -cE 'lseek\([0-9]+</[^>]*/in\.txt>, 0, SEEK_SET\)' trace.txt || true)
  bytes=$(awk '/read\([0-9]+<\/[^>]*\/in\.txt>/ && $NF ~ /^[0-9]+$/ { n += $NF } END { print n + 0 }' trace.txt)
  printf '%-16s %6d %6d %8d %7.2f\n' "$j" "$opens" "$looks" "$rewinds" "$(awk -v b="$bytes" -v s="$size" 'BEGIN { print b / s }')"
done

seconds() { # command... : runs it, prints its wall time in seconds
  local start=$EPOCHREALTIME
  "$@" >/dev/null 2>&1
  local end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }'
}
make_text 400000 big.txt
prepare big.txt
echo "median seconds of $runs runs on $(stat -c %s big.txt) bytes:"
for j in "${jobs[@]}"; do
  for ((r = 0; r < runs; r++)); do seconds job "$j"; done | median | awk -v j="$j" '{ printf "  %-16s %.4f\n", j, $1 }'
done
