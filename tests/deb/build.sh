# Sourced by the package's tests: builds the Debian package of a build
# folder into a folder of its own and sets $deb to its path. Exits 77 (a
# skipped test) where the machine has no Debian package tools.
skip() {
  echo "skipped: $*"
  exit 77
}

build_package() {  # BUILD_DIR OUT_DIR
  local tool
  for tool in cpack dpkg-deb dpkg-shlibdeps; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
  done
  cpack -G DEB --config "$1/CPackConfig.cmake" -B "$2" >"$2/cpack.log" 2>&1 || {
    cat "$2/cpack.log"
    echo "FAIL: cpack could not build the package"
    exit 1
  }
  deb=$(echo "$2"/leaftrim_*.deb)
  [ -f "$deb" ] || {
    cat "$2/cpack.log"
    echo "FAIL: no leaftrim_*.deb in $2"
    exit 1
  }
}
