#!/usr/bin/env bash
# Times the preview (F2) on the 1,000,000-line input of bench/compare.sh
# (about 20,000 pages with the default settings): the first page after F2,
# End (the whole job indexed at once, no key waited for), every PgUp and
# PgDn, and the peak memory, headless and on the terminal backend in an
# 80x25 tmux pane, several runs each; then the peak memory on an input four
# times as long, which must not grow with it; and /TEXT Enter from the first
# page finding the input's last line. Goals: the first page within 0.3 s,
# End within 1.5 s, a PgUp or PgDn within a frame (33 ms), the search within
# 0.5 s, under 32 MB.
#
#   bench/preview.sh             (after `make bench`)
#   RUNS=9 PREVIEW=build-x/bench/leaftrim-preview bench/preview.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
preview=$(realpath "${PREVIEW:-$root/build/bench/leaftrim-preview}")
runs=${RUNS:-5}
[ -x "$preview" ] || { echo "no preview timer at $preview; run make bench first" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/leaftrim-preview-XXXXXX")
server="leaftrim-preview-bench-$$"
tmux_() { tmux -L "$server" -f /dev/null "$@"; }
trap 'tmux_ kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"

# shellcheck source=bench/inputs.sh
. "$root/bench/inputs.sh"

make_text 1000000 text.txt
write_settings text.txt job.dat
echo "input: $(wc -l <text.txt) lines, $(stat -c %s text.txt) bytes; $runs runs each"

# One line of figures per run.
figures() { sed -E 's/^first page ([0-9.]+) ms, End ([0-9.]+) ms, PgUp median ([0-9.]+) ms slowest ([0-9.]+) ms, PgDn median ([0-9.]+) ms slowest ([0-9.]+) ms .*find (-?[0-9.]+) ms, peak memory ([0-9]+) KB$/\1 \2 \3 \4 \5 \6 \8 \7/'; }

"$preview" job.dat >/dev/null   # the page cache and the program
: >headless
for ((r = 0; r < runs; r++)); do "$preview" job.dat | figures >>headless; done

: >terminal
if command -v tmux >/dev/null; then
  tmux_ new-session -d -s keep "sleep 100000"
  for ((r = 0; r < runs; r++)); do
    rm -f done.txt
    tmux_ new-session -d -s "run$r" -x 80 -y 25 -c "$work" \
      "exec env LC_ALL=C.UTF-8 TERM=tmux-256color sh -c '$(printf %q "$preview") --terminal job.dat >out.txt; echo \$? >done.txt'"
    for ((i = 0; i < 3000; i++)); do [ -e done.txt ] && break; sleep 0.01; done
    [ "$(cat done.txt 2>/dev/null)" = 0 ] || { echo "the terminal run failed" >&2; exit 1; }
    figures <out.txt >>terminal
  done
else
  echo "tmux is not installed: no terminal runs"
fi

report() { # name file
  [ -s "$2" ] || return 0
  local first end up upmax down downmax mem find
  first=$(awk '{ print $1 }' "$2" | median); end=$(awk '{ print $2 }' "$2" | median)
  up=$(awk '{ print $3 }' "$2" | median); upmax=$(awk '{ print $4 }' "$2" | sort -g | tail -n 1)
  down=$(awk '{ print $5 }' "$2" | median); downmax=$(awk '{ print $6 }' "$2" | sort -g | tail -n 1)
  mem=$(awk '{ print $7 }' "$2" | sort -g | tail -n 1)
  find=$(awk '{ print $8 }' "$2" | median)
  awk -v n="$1" -v f="$first" -v e="$end" -v u="$up" -v um="$upmax" -v d="$down" -v dm="$downmax" -v m="$mem" -v fi="$find" 'BEGIN {
    printf "%-9s first page %7.2f ms (goal 300: %s)   End %7.2f ms (goal 1500: %s)\n", n, f, f <= 300 ? "met" : "NOT met", e, e <= 1500 ? "met" : "NOT met"
    printf "%-9s PgUp median %.3f ms, slowest %.3f ms   PgDn median %.3f ms, slowest %.3f ms (goal 33: %s)\n", "", u, um, d, dm, (um <= 33 && dm <= 33) ? "met" : "NOT met"
    printf "%-9s /TEXT Enter to the last line %7.2f ms (goal 500: %s)\n", "", fi, (fi >= 0 && fi <= 500) ? "met" : "NOT met"
    printf "%-9s peak memory %d KB (goal 32768: %s)\n", "", m, m <= 32768 ? "met" : "NOT met"
  }'
}
echo "medians of the runs (slowest: of all keys of all runs):"
report headless headless
report terminal terminal

make_text 4000000 big.txt
write_settings big.txt big.dat
echo "peak memory (KB): $(stat -c %s text.txt)-byte input $("$preview" job.dat | figures | awk '{ print $7 }')," \
     "$(stat -c %s big.txt)-byte input $("$preview" big.dat | figures | awk '{ print $7 }')"
