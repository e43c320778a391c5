#!/usr/bin/env bash
# Installs, from Debian's packages, whatever of the build and test tools is
# missing. Usage: install-deps.sh [build|test|fuzz|windows]...
#   build    the native compiler, build tools and fast_float (always)
#   test     the native test suite's tools
#   fuzz     clang with libFuzzer and the sanitizers' run-times
#   windows  the cross compiler for 64-bit Windows, and Wine to run its
#            programs
set -euo pipefail

packages=(g++ cmake ninja-build libfast-float-dev)
for wanted in "$@"; do
  case "$wanted" in
  build) ;;
  test) packages+=(libgtest-dev libf2c2-dev mandoc man-db groff-base dpkg-dev lintian) ;;
  fuzz) packages+=(clang libclang-rt-14-dev) ;;
  # The posix thread model is the one the toolchain file names.
  windows) packages+=(g++-mingw-w64-x86-64-posix wine wine64 unzip) ;;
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
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
