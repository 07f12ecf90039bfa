#!/usr/bin/env bash
# The Debian packages that building, running and testing LEAFTRIM need.
# As root, installs the missing ones (one apt-get update first); as anyone
# else, prints the one apt-get line that installs them and fails.
set -euo pipefail

packages=(
  cmake g++ make libncurses-dev googletest libgtest-dev libbenchmark-dev tmux clang clang-format  # build and test
  dpkg-dev lintian man-db bash-completion                                                         # the package
  libcairo2-dev libfreetype-dev libfontconfig-dev libharfbuzz-dev libdeflate-dev libpaper-dev libpaper-utils # pages on paper
  fonts-dejavu-core fonts-wqy-microhei                                                            # and their fonts
  poppler-utils qpdf ghostscript mupdf-tools fonts-droid-fallback fonts-wqy-zenhei                # the tests' readers, fonts
)

need=()
for pkg in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || need+=("$pkg")
done
[ ${#need[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "leaftrim needs Debian packages that are missing; install them with:" >&2
  echo "  sudo apt-get install -y ${need[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${need[@]}" </dev/null
