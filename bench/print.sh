#!/usr/bin/env bash
# Times a 1,000,000-line text (20,000 pages) as a PDF printed (--print) to a
# queue of a print server of its own against the same PDF written to a file, in
# rounds side by side (build/bench/leaftrim-print-timing says how), with the
# peak memory of each process.
#
#   bench/print.sh             (after `make bench`; RUNS=5 by default)
# It needs cupsd, the CUPS tools and the socket backend (Debian's
# cups-daemon, cups-client, cups-ipp-utils and cups); without them it says so.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
program=$(realpath "${LEAFTRIM:-$build/leaftrim}")
timing=$build/bench/leaftrim-print-timing
runs=${RUNS:-5}
for f in "$program" "$timing"; do
  [ -x "$f" ] || { echo "no program at $f; run make bench first" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/leaftrim-print-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# shellcheck source=bench/inputs.sh
. "$root/bench/inputs.sh"

make_text 1000000 in.txt
write_settings in.txt job.dat
echo "input: $(wc -l <in.txt) lines, $(stat -c %s in.txt) bytes; $runs rounds"
"$timing" "$program" job.dat "$runs"
