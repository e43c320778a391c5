#!/usr/bin/env bash
# Builds the packages from the tree this script is in, each in a Release
# tree of its own (build-package-TARGET), and puts them in out/: the Debian
# package of a native build, the zip of a Windows build. The build tools
# must be installed (scripts/install-deps.sh test TARGET...).
# Usage: build-packages.sh TARGET...
#   TARGET: deb, windows-x86_64 or windows-i686
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
source "$top/scripts/cross-targets.sh"

(($# >= 1)) || { echo "usage: build-packages.sh deb|windows-x86_64|windows-i686..." >&2; exit 2; }
# The modes of the files cpack writes itself (the .deb's members) follow
# the umask; dpkg-buildpackage sets the same.
umask 022
mkdir -p "$top/out"
for target in "$@"; do
  tree=$top/build-package-$target
  arguments=("${shipped_arguments[@]}" -DBUILD_TESTING=OFF)
  case $target in
  deb) generator=DEB ;;
  windows-*)
    generator=ZIP
    arguments+=(-DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-$(cross_toolchain "$target").cmake")
    ;;
  *) echo "build-packages.sh: unknown target $target" >&2; exit 2 ;;
  esac
  shipped cmake -S "$top" -B "$tree" -G Ninja "${arguments[@]}" >/dev/null
  cmake --build "$tree" >/dev/null
  (cd "$tree" && cpack -G "$generator" -B "$tree/package" >/dev/null)
  made=("$tree"/package/*."${generator,,}")
  [[ -f ${made[0]} ]] || { echo "build-packages.sh: cpack made no package for $target" >&2; exit 1; }
  cp "${made[@]}" "$top/out/"
  rm -rf "$tree/package"
done
ls "$top/out"
