#!/usr/bin/env bash
# Cross-builds the programs for TARGET and runs the native end-to-end,
# conformance and decimal corpus suites against them through the target's
# emulator: Wine for Windows (each build through its own loader), qemu-user
# for arm64 and s390x, none for i386 Linux, which this machine runs itself.
# The native test binaries and the reference programs come from the native
# build (BUILD_DIR), built here too. Extra arguments go to the
# configuration of the cross build.
# Usage: run-cross-tests.sh TARGET [CMAKE_ARGUMENT]...
#   TARGET: windows-x86_64, windows-i686, linux-i686, linux-aarch64 or
#           linux-s390x; the build goes to build-TARGET (CROSS_BUILD_DIR).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

usage() {
  echo "usage: run-cross-tests.sh windows-x86_64|windows-i686|linux-i686|linux-aarch64|linux-s390x" \
    "[CMAKE_ARGUMENT]..." >&2
  exit 2
}
(($# >= 1)) || usage
target=$1
shift
source "$top/scripts/cross-targets.sh"
toolchain=$(cross_toolchain "$target") || usage
build=${BUILD_DIR:-$top/build}
cross_build=${CROSS_BUILD_DIR:-$top/build-$target}

"$top/scripts/install-deps.sh" test "$target"
cmake -S "$top" -B "$build" -G Ninja -DBUILD_TESTING=ON
cmake --build "$build"
cmake -S "$top" -B "$cross_build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-$toolchain.cmake" \
  -DBUILD_TESTING=OFF -DNATIVE_TEST_BUILD="$build" "$@"
cmake --build "$cross_build"
ctest --test-dir "$cross_build" --output-on-failure
