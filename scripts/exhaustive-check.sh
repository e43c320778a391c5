#!/usr/bin/env bash
# Checks every float (2^32 bit patterns) on TARGET: the run-time's text of
# its record against the C library's "%.9G" (Linux targets), the record
# read back as powers reads a base, and power_real_int against a model of
# its steps. Natively when TARGET is absent or "native", else in the cross
# build build-TARGET through the target's emulator, as run-cross-tests.sh
# runs its suites. Exits non-zero on any difference.
# Usage: exhaustive-check.sh [--stride K] [--special] [--threads N]
#                            [--progress SECONDS] [--check NAME]... [TARGET]
#   --stride K: every K-th pattern only; --special: the special values too
#   (zeros, subnormal edges, FLT_MAX, infinities, NaNs); --check: only
#   formatting, round-trip or power; TARGET: native, windows-x86_64,
#   windows-i686, linux-i686, linux-aarch64 or linux-s390x.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

usage() {
  echo "usage: exhaustive-check.sh [--stride K] [--special] [--threads N] [--progress SECONDS]" \
    "[--check formatting|round-trip|power]..." \
    "[native|windows-x86_64|windows-i686|linux-i686|linux-aarch64|linux-s390x]" >&2
  exit 2
}
check_arguments=()
target=native
while (($# > 0)); do
  case "$1" in
  --stride | --threads | --progress | --check)
    (($# >= 2)) || usage
    check_arguments+=("$1" "$2")
    shift 2
    ;;
  --special)
    check_arguments+=("$1")
    shift
    ;;
  -*) usage ;;
  *)
    (($# == 1)) || usage
    target=$1
    shift
    ;;
  esac
done

source "$top/scripts/cross-targets.sh"
[[ $target == native ]] || cross_toolchain "$target" >/dev/null || usage
configure_target_build "$target"
cmake --build "$build" --target exhaustive_check

# The emulator's words, then the checker, as the build wrote them.
mapfile -t command <"$build/tests/exhaustive/command"
if [[ $target == windows-* ]]; then
  # A Wine prefix of the check's own, its server ended however the check ends.
  export WINEPREFIX="$build/tests/exhaustive/wine-prefix" WINEDEBUG=-all
  prefix_script="$top/tests/cross/wine-prefix.sh"
  trap 'bash "$prefix_script" stop' EXIT
  bash "$prefix_script" start "${command[@]:0:${#command[@]}-1}"
fi
echo "exhaustive check on $target"
"${command[@]}" "${check_arguments[@]}"
