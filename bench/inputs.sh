# What the benchmark scripts that source this share: their input text and
# settings, their clock, and the median of their figures.

# make_text LINES FILE: LINES lines of 8 to 67 characters (about 38.5 bytes a
# line with its LF).
make_text() {
  awk -v n="$1" 'BEGIN {
    words = "The quick brown fox jumps over the lazy dog, then sleeps in the sun"
    for (i = 1; i <= n; i++) printf "%07d %s\n", i, substr(words, 1, (i * 37) % 60)
  }' >"$2"
}

# write_settings INPUT FILE [OUTPUT]: the job's settings, in the settings
# file's own format: the defaults with the input's name and the output's
# (none: it is named on the command line).
write_settings() {
  printf '%s\r\n' "$1" "${3:-}" "" 176 "" 3 5 L R 50 0 1 "" R L "" 196 60 >"$2"
}

# median: the median of the numbers on standard input, one a line.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# seconds COMMAND...: runs it, prints its wall time in seconds.
seconds() {
  local start=$EPOCHREALTIME
  "$@"
  local end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }'
}
