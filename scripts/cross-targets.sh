# shellcheck shell=bash
# Sourced by the scripts that build a cross target: the name of its
# toolchain file, cmake/toolchain-NAME.cmake; fails for no cross target.
cross_toolchain() {
  case "$1" in
  windows-x86_64) echo mingw-w64-x86_64 ;;
  windows-i686) echo mingw-w64-i686 ;;
  linux-i686) echo i686-linux-gnu ;;
  linux-aarch64) echo aarch64-linux-gnu ;;
  linux-s390x) echo s390x-linux-gnu ;;
  *) return 1 ;;
  esac
}

# Installs what TARGET's build needs and configures it: natively, with the
# test suite, in BUILD_DIR (default build); else without it, in
# CROSS_BUILD_DIR (default build-TARGET). Sets build to the directory; top
# must name the source tree. Fails for no target.
configure_target_build() {
  if [[ $1 == native ]]; then
    build=${BUILD_DIR:-$top/build}
    "$top/scripts/install-deps.sh" test
    cmake -S "$top" -B "$build" -G Ninja -DBUILD_TESTING=ON
  else
    local toolchain
    toolchain=$(cross_toolchain "$1") || return 1
    build=${CROSS_BUILD_DIR:-$top/build-$1}
    "$top/scripts/install-deps.sh" "$1"
    cmake -S "$top" -B "$build" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-$toolchain.cmake" -DBUILD_TESTING=OFF
  fi
}

# How the packages' trees are configured (scripts/build-packages.sh), and
# so the shipped build that scripts/run-shipped-tests.sh tests: Release,
# which is link-time optimised, and no flags from the environment, which
# would change the programs. shipped runs a command without those flags.
shipped_arguments=(-DCMAKE_BUILD_TYPE=Release)
shipped() {
  env -u CFLAGS -u CXXFLAGS -u CPPFLAGS -u LDFLAGS "$@"
}
