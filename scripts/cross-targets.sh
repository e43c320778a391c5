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
