#!/usr/bin/env bash
# Runs ctest in a build folder (the first argument; the rest are ctest's) so
# that its report reads at a glance: on a terminal one line that counts the
# tests as they end, in a log only what did not pass, each failure with its
# whole output, and the summary. Either way the exit code is ctest's.
set -uo pipefail
build=$1
shift
cd "$build" || exit 1
if [ -t 1 ]; then
  exec ctest --progress --output-on-failure "$@"
fi
# A test that starts, or ends passed, is a line of its own; everything else
# (a failure and the output under it, a skip, a timeout, the summary) stays.
ctest --output-on-failure "$@" 2>&1 |
  awk '!/^ *Start +[0-9]+: / && !/^ *[0-9]+\/[0-9]+ +Test +#[0-9]+: .* +Passed +[0-9.]+ sec$/ { print; fflush() }'
