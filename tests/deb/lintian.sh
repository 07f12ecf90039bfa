#!/usr/bin/env bash
# lintian finds no error in the package of a build (its warnings and notes
# are printed, for the record).
#   bash tests/deb/lintian.sh BUILD_DIR
set -uo pipefail
. "$(dirname "$0")/build.sh"
command -v lintian >/dev/null || skip "lintian is not installed"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build_package "$1" "$work"

lintian --display-level '>=pedantic' "$deb" >"$work/lintian.log" 2>&1
status=$?
grep -v 'running with root privileges' "$work/lintian.log"
if [ "$status" -ne 0 ] || grep -q '^E: ' "$work/lintian.log"; then
  echo "FAIL: lintian finds errors in $(basename "$deb") (exit $status)"
  exit 1
fi
echo "lintian finds no error in $(basename "$deb")"
