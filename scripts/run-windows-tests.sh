#!/usr/bin/env bash
# Cross-builds the programs for 64-bit Windows and runs their end-to-end
# tests under Wine: the native test binary, built here too, starts the .exe
# files. Extra arguments go to the configuration of the cross build.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
windows_build=${WINDOWS_BUILD_DIR:-$top/build-windows}

"$top/scripts/install-deps.sh" test windows
cmake -S "$top" -B "$build" -G Ninja -DBUILD_TESTING=ON
cmake --build "$build" --target e2e_tests
cmake -S "$top" -B "$windows_build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-mingw-w64-x86_64.cmake" \
  -DBUILD_TESTING=OFF -DNATIVE_E2E_TESTS="$build/tests/e2e_tests" "$@"
cmake --build "$windows_build"
ctest --test-dir "$windows_build" --output-on-failure
