#!/usr/bin/env bash
# Times the form's 1,000,000-line job (its RunJob, with the caption and the
# progress bar) on the program's real terminal backend (ncursesw in an 80x25
# tmux pane) against the same job on the headless console, several runs
# each, interleaved, both started the same way in a pane of a private tmux
# server and timed by the shell around them. Prints the medians and the
# screen's share of the terminal job's time (goal: under 5%), and checks
# that both runs wrote the same pages.
#
#   bench/terminal.sh             (after `make bench`)
#   RUNS=21 PIN_CPU=5 TERM_NAME=xterm-256color FORM_JOB=build-x/bench/leaftrim-form-job bench/terminal.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
job=$(realpath "${FORM_JOB:-$root/build/bench/leaftrim-form-job}")
runs=${RUNS:-7}
term=${TERM_NAME:-tmux-256color}
pin=${PIN_CPU:-}   # a CPU number: both jobs run on it (taskset), for steadier times
[ -x "$job" ] || { echo "no form job at $job; run make bench first" >&2; exit 2; }
command -v tmux >/dev/null || { echo "tmux is not installed: no terminal to time" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/leaftrim-terminal-XXXXXX")
server="leaftrim-bench-$$"
tmux_() { tmux -L "$server" -f /dev/null "$@"; }
trap 'tmux_ kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"

# The same input and settings as bench/compare.sh.
# shellcheck source=bench/inputs.sh
. "$root/bench/inputs.sh"
make_text 1000000 text.txt
write_settings text.txt headless.dat headless.out
write_settings text.txt terminal.dat terminal.out
echo "input: $(wc -l <text.txt) lines, $(stat -c %s text.txt) bytes; $runs runs each; TERM=$term, 80x25 tmux pane"

# One run in a fresh 80x25 pane: NAME ARGS... ; the shell in the pane times
# the command and appends its wall time (seconds) to times.NAME. The form
# would ask about an output that exists, so the last one goes first.
cat >run-one.sh <<'RUN'
name=$1
shift
rm -f "$name.out"
s=$EPOCHREALTIME
${PIN:+taskset -c "$PIN"} "$@"
rc=$?
e=$EPOCHREALTIME
echo "$rc" >"status.$name"
awk -v a="$s" -v b="$e" 'BEGIN { printf "%.6f\n", b - a }' >>"times.$name"
echo "$(tput cols)x$(tput lines)" >"size.$name"
touch "done.$name"
RUN
tmux_ new-session -d -s keep "sleep 100000"   # keeps the server between runs
count=0
pane_run() {
  local name=$1
  shift
  rm -f "done.$name"
  count=$((count + 1))
  tmux_ new-session -d -s "run$count" -x 80 -y 25 -c "$work" \
    "exec env LC_ALL=C.UTF-8 TERM=$term PIN=$pin bash run-one.sh $(printf '%q ' "$name" "$@")"
  for ((i = 0; i < 6000; i++)); do
    [ -e "done.$name" ] && break
    sleep 0.01
  done
  [ -e "done.$name" ] || { echo "run $name did not finish" >&2; exit 1; }
  [ "$(cat "status.$name")" = 0 ] || { echo "run $name failed with status $(cat "status.$name")" >&2; exit 1; }
  [ "$(cat "size.$name")" = 80x25 ] || { echo "run $name had a $(cat "size.$name") pane" >&2; exit 1; }
}

pane_run headless "$job" headless.dat   # warm the page cache and the program
pane_run terminal "$job" --terminal terminal.dat
: >times.headless; : >times.terminal
for ((r = 0; r < runs; r++)); do   # in turn first, so neither gains from the order
  if ((r % 2 == 0)); then
    pane_run headless "$job" headless.dat
    pane_run terminal "$job" --terminal terminal.dat
  else
    pane_run terminal "$job" --terminal terminal.dat
    pane_run headless "$job" headless.dat
  fi
done
cmp -s headless.out terminal.out || { echo "the two runs wrote different pages" >&2; exit 1; }

t_headless=$(median <times.headless); t_terminal=$(median <times.terminal)
m_headless=$(sort -g times.headless | head -n 1); m_terminal=$(sort -g times.terminal | head -n 1)
# The runs share the machine with whatever else runs on it; the fastest run
# of each kind is the least disturbed, and is shown beside the medians.
awk -v h="$t_headless" -v t="$t_terminal" -v mh="$m_headless" -v mt="$m_terminal" 'BEGIN {
  printf "median seconds:  headless %.4f   terminal %.4f\n", h, t
  printf "fastest seconds: headless %.4f   terminal %.4f   (share %.1f%%)\n", mh, mt, (mt - mh) / mt * 100
  share = (t - h) / t * 100
  printf "screen share of the terminal job (medians) = %.1f%%   (goal: under 5%%)   %s\n", share,
         (share < 5) ? "met" : "NOT met"
}'
echo "output: $(stat -c %s terminal.out) bytes, the same from both runs"
