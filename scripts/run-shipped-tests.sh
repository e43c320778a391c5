#!/usr/bin/env bash
# The test suite on the programs as the packages ship them: each TARGET
# built as scripts/build-packages.sh builds its package (Release, link-time
# optimised), natively in build-shipped with the whole suite, a Windows
# target in build-shipped-TARGET under its cross suite.
# Usage: run-shipped-tests.sh TARGET...
#   TARGET: native, windows-x86_64 or windows-i686
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
source "$top/scripts/cross-targets.sh"

(($# >= 1)) || { echo "usage: run-shipped-tests.sh native|windows-x86_64|windows-i686..." >&2; exit 2; }
for target in "$@"; do
  case $target in
  native)
    shipped env BUILD_DIR="$top/build-shipped" \
      bash "$top/scripts/run-tests.sh" "${shipped_arguments[@]}"
    ;;
  windows-*)
    shipped env BUILD_DIR="$top/build-shipped" CROSS_BUILD_DIR="$top/build-shipped-$target" \
      bash "$top/scripts/run-cross-tests.sh" "$target" "${shipped_arguments[@]}"
    ;;
  *) echo "run-shipped-tests.sh: unknown target $target" >&2; exit 2 ;;
  esac
done
