#!/usr/bin/env bash
# Installs, from Debian's packages, whatever of the build and test tools is
# missing. Usage: install-deps.sh [SET]...
#   build           the native compiler, build tools and fast_float (always)
#   test            the native test suite's tools
#   clang           clang, for the native suite built by it
#   fuzz            clang with libFuzzer and the sanitizers' run-times
#   windows-x86_64  the cross compiler for 64-bit Windows and Wine's 64-bit
#                   loader to run its programs, zip, unzip and mandoc for
#                   its archive
#   windows-i686    the cross compiler for 32-bit Windows and Wine's 32-bit
#                   loader (wine32:i386), zip, unzip and mandoc for its
#                   archive
#   linux-i686      the cross compiler for i386 Linux and the i386 C library
#                   that runs its programs here
#   linux-aarch64, linux-s390x
#                   the cross compiler and qemu-user to run its programs
#   bench           valgrind, addr2line and python3, for bench/run's counts
#   reproducible    reprotest, with what its variations need (faketime,
#                   disorderfs, sudo, locales), and diffoscope to show what
#                   differs
# The i386 packages need dpkg's i386 architecture, added when missing.
set -euo pipefail

packages=(g++ cmake ninja-build libfast-float-dev)
for wanted in "$@"; do
  case "$wanted" in
  build) ;;
  test) packages+=(libgtest-dev libf2c2-dev mandoc man-db groff-base dpkg-dev lintian) ;;
  clang) packages+=(clang) ;;
  fuzz) packages+=(clang libclang-rt-14-dev) ;;
  # The posix thread model is the one the toolchain files name.
  windows-x86_64) packages+=(g++-mingw-w64-x86-64-posix wine wine64 zip unzip mandoc) ;;
  windows-i686) packages+=(g++-mingw-w64-i686-posix wine wine32:i386 zip unzip mandoc) ;;
  linux-i686) packages+=(g++-i686-linux-gnu libc6:i386) ;;
  linux-aarch64) packages+=(g++-aarch64-linux-gnu qemu-user) ;;
  linux-s390x) packages+=(g++-s390x-linux-gnu qemu-user) ;;
  bench) packages+=(valgrind binutils python3) ;;
  reproducible) packages+=(reprotest faketime disorderfs sudo locales diffoscope-minimal) ;;
  *)
    echo "install-deps.sh: unknown set $wanted" >&2
    exit 2
    ;;
  esac
done

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
((${#missing[@]})) || exit 0

echo "installing: ${missing[*]}"
sudo=""
[[ $(id -u) -eq 0 ]] || sudo=sudo
apt_get() {
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 "$@"
}
if [[ " ${missing[*]}" == *:i386* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"
