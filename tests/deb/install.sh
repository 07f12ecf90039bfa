#!/usr/bin/env bash
# Installs the package system-wide with dpkg, checks that the program (and
# its document module, by a PDF), its manual page and its completion are
# where a Debian system looks for them, then removes it and checks that
# nothing of it is left. Needs root; a machine that has leaftrim in /usr
# already is left alone (skipped).
#   bash tests/deb/install.sh BUILD_DIR | PACKAGE.deb
set -uo pipefail
. "$(dirname "$0")/build.sh"
[ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
command -v dpkg >/dev/null || skip "dpkg is not installed"
work=$(mktemp -d)
installed=no
cleanup() {
  [ "$installed" = yes ] && dpkg -r leaftrim >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
if [[ $1 == *.deb ]]; then
  deb=$1
else
  build_package "$1" "$work"
fi

# One install at a time on this machine (several builds may test at once);
# dpkg itself refuses while another dpkg or apt holds its lock, so wait that
# out too.
exec 9>/tmp/leaftrim-package-install.lock
flock -w 600 9 || skip "another install of the package holds its lock"
dpkg_waiting() {
  local _
  for _ in $(seq 60); do
    "$@" >"$work/dpkg.log" 2>&1 && return 0
    grep -q 'lock' "$work/dpkg.log" || break
    sleep 2
  done
  cat "$work/dpkg.log"
  return 1
}
if dpkg-query -W -f='${Status}' leaftrim 2>/dev/null | grep -q 'ok installed'; then
  skip "the package leaftrim is installed on this machine already"
fi
[ -e /usr/bin/leaftrim ] && skip "/usr/bin/leaftrim exists already"

failures=0
fail() {
  printf 'FAIL: %s\n' "$*"
  failures=$((failures + 1))
}

files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }')
dpkg_waiting dpkg -i "$deb" || {
  echo "FAIL: dpkg -i $deb"
  exit 1
}
installed=yes

version=$(dpkg-deb -f "$deb" Version)
[ "$(dpkg-query -W -f='${Status} ${Version}' leaftrim)" = "install ok installed $version" ] ||
  fail "dpkg does not list leaftrim $version as installed"
expected_version=$(/usr/bin/leaftrim --version | head -n 1)
[[ $expected_version == "leaftrim "* ]] || fail "leaftrim --version says '$expected_version'"
[ "$(PATH=/usr/bin:/bin leaftrim --version | head -n 1)" = "$expected_version" ] ||
  fail "leaftrim on the path is not /usr/bin/leaftrim"
if command -v man >/dev/null; then
  man -aw leaftrim 2>&1 | grep -qx /usr/share/man/man1/leaftrim.1.gz ||
    fail "man -w leaftrim does not find /usr/share/man/man1/leaftrim.1.gz: $(man -aw leaftrim 2>&1)"
else
  fail "man is not installed"
fi
[ -f /usr/share/bash-completion/completions/leaftrim ] || fail "the completion is not installed"
# bash-completion loads it on the first Tab after the command's name.
if [ -f /usr/share/bash-completion/bash_completion ]; then
  loaded=$(bash --norc --noprofile -c '. /usr/share/bash-completion/bash_completion
    if declare -F _comp_load >/dev/null; then _comp_load leaftrim; else __load_completion leaftrim; fi
    complete -p leaftrim' 2>&1)
  [[ $loaded == *"-F _leaftrim leaftrim" ]] || fail "bash-completion does not load the completion: $loaded"
fi
for f in $files; do
  [ -f "$f" ] || fail "$f is not installed"
done
# A document: the installed program finds its installed module.
seq 1 100 >"$work/in.txt"
if ! (cd "$work" && /usr/bin/leaftrim --run -i in.txt -o out.pdf >"$work/pdf.log" 2>&1); then
  fail "leaftrim writes no PDF: $(cat "$work/pdf.log")"
elif command -v pdftotext >/dev/null && ! pdftotext "$work/out.pdf" - | grep -qx 100; then
  fail "the PDF does not read back its last line"
fi

dpkg_waiting dpkg -r leaftrim || fail "dpkg -r leaftrim"
installed=no
dpkg-query -W -f='${Status}' leaftrim 2>/dev/null | grep -q 'ok installed' && fail "leaftrim is still installed"
for f in $files /usr/share/doc/leaftrim; do
  [ -e "$f" ] && fail "$f is left after dpkg -r"
done

[ "$failures" -eq 0 ] || exit 1
echo "$(basename "$deb") installs, runs and goes away again"
