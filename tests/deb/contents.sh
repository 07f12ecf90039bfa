#!/usr/bin/env bash
# The package of a build: the program, its document module, its manual
# page, its completion, the copyright and changelog, and nothing else, each
# with its mode and owner; its control fields name it, its version, and a
# dependency for every library the program and the module link.
#   bash tests/deb/contents.sh BUILD_DIR SOURCE_DIR VERSION
set -uo pipefail
build=$1 src=$2 version=$3
. "$(dirname "$0")/build.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build_package "$build" "$work"

failures=0
fail() {
  printf 'FAIL: %s\n' "$*"
  failures=$((failures + 1))
}
same() {  # WHAT EXPECTED ACTUAL
  [ "$2" = "$3" ] || fail "$1: expected '$2', got '$3'"
}

expected="drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/bin/
-rwxr-xr-x root/root ./usr/bin/leaftrim
drwxr-xr-x root/root ./usr/lib/
drwxr-xr-x root/root ./usr/lib/leaftrim/
drwxr-xr-x root/root ./usr/lib/leaftrim/modules/
-rw-r--r-- root/root ./usr/lib/leaftrim/modules/leaftrim-paper.so
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/bash-completion/
drwxr-xr-x root/root ./usr/share/bash-completion/completions/
-rw-r--r-- root/root ./usr/share/bash-completion/completions/leaftrim
drwxr-xr-x root/root ./usr/share/doc/
drwxr-xr-x root/root ./usr/share/doc/leaftrim/
-rw-r--r-- root/root ./usr/share/doc/leaftrim/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/leaftrim/copyright
drwxr-xr-x root/root ./usr/share/man/
drwxr-xr-x root/root ./usr/share/man/man1/
-rw-r--r-- root/root ./usr/share/man/man1/leaftrim.1.gz"
actual=$(dpkg-deb -c "$deb" | awk '{ print $1, $2, $6 }' | LC_ALL=C sort -k 3)
[ "$actual" = "$expected" ] || fail "contents (- expected, + found):
$(diff <(echo "$expected") <(echo "$actual") | grep '^[<>]' | sed 's/^</-/; s/^>/+/')"

field() { dpkg-deb -f "$deb" "$1"; }
same Package leaftrim "$(field Package)"
same Version "$version" "$(field Version)"
same Architecture "$(dpkg --print-architecture)" "$(field Architecture)"
same Section text "$(field Section)"
same Priority optional "$(field Priority)"
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer is no 'Name <address>': '$(field Maintainer)'"
same "Description's first line" "interactive page formatter for plain text files" "$(field Description | head -n 1)"
[ "$(basename "$deb")" = "leaftrim_${version}_$(dpkg --print-architecture).deb" ] || fail "file name $(basename "$deb")"

# Each library the program and its document module link is a dependency
# with its least version, as dpkg-shlibdeps finds them (none typed by hand
# would follow a change).
mkdir "$work/root"
dpkg-deb -x "$deb" "$work/root"
program="$work/root/usr/bin/leaftrim"
module="$work/root/usr/lib/leaftrim/modules/leaftrim-paper.so"
depends=", $(field Depends),"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)
needed=$(objdump -p "$program" "$module" | awk '$1 == "NEEDED" { print $2 }' | sort -u)
[ -n "$needed" ] || fail "objdump finds no library that the program links"
objdump -p "$module" | grep -q 'NEEDED *libcairo' || fail "the document module links no cairo"
# A package that names no least version for its libraries (no symbols file,
# none in its shlibs line: libpaper1's) is named alone.
says_least_version() {
  local symbols shlibs
  symbols=$(dpkg-query --control-path "$1" symbols 2>/dev/null)
  shlibs=$(dpkg-query --control-path "$1" shlibs 2>/dev/null)
  [ -n "$symbols" ] || { [ -n "$shlibs" ] && grep -q '(>=' "$shlibs"; }
}
for soname in $needed; do
  owner=$(dpkg -S "*/$multiarch/$soname" 2>/dev/null | head -n 1 | cut -d: -f1)
  if [ -z "$owner" ]; then
    fail "no installed package holds $soname"
  elif [[ $depends == *", $owner (>= "* ]]; then
    :
  elif says_least_version "$owner" || [[ $depends != *", $owner,"* ]]; then
    fail "Depends has no '$owner (>= ...)' for $soname: $(field Depends)"
  fi
done

# The files are those of the sources, the program that of the build.
same "the manual page" "$(cat "$src/doc/leaftrim.1")" "$(zcat "$work/root/usr/share/man/man1/leaftrim.1.gz")"
same "the completion" "$(cat "$src/completion/leaftrim.bash")" \
  "$(cat "$work/root/usr/share/bash-completion/completions/leaftrim")"
same "the copyright's first line" "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" \
  "$(head -n 1 "$work/root/usr/share/doc/leaftrim/copyright")"
zcat "$work/root/usr/share/doc/leaftrim/changelog.gz" >"$work/changelog"
same "the changelog's latest version" "$version" "$(dpkg-parsechangelog -l "$work/changelog" -S Version 2>&1)"
same "the packed program's --version" "$("$build/leaftrim" --version)" "$("$program" --version 2>&1)"
# dpkg -l shows the package's version; --version names it too.
[[ $("$program" --version 2>&1 | head -n 1) == "leaftrim "????" ($(field Version))" ]] ||
  fail "--version does not name the package's version $(field Version): $("$program" --version 2>&1 | head -n 1)"
objdump -h "$program" | grep -q '\.debug_info' && fail "the program keeps its debugging sections"
objdump -h "$module" | grep -q '\.debug_info' && fail "the document module keeps its debugging sections"
grep -q "apt install ./leaftrim_${version}_" "$src/README.md" ||
  fail "README.md's Install section does not name leaftrim_${version}_ARCH.deb"

[ "$failures" -eq 0 ] || exit 1
echo "the package $(basename "$deb") holds what it should"
