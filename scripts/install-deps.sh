#!/usr/bin/env bash
# Installs, from Debian's packages, whatever of the build and test tools is
# missing. Usage: install-deps.sh [build|test|fuzz]
set -euo pipefail

packages=(g++ cmake ninja-build)
if [[ "${1:-build}" == test ]]; then
  packages+=(libgtest-dev libf2c2-dev mandoc man-db groff-base dpkg-dev)
elif [[ "${1:-build}" == fuzz ]]; then
  # clang with libFuzzer and the sanitizers' run-times.
  packages+=(clang libclang-rt-14-dev)
fi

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
