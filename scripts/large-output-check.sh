#!/usr/bin/env bash
# Checks that powers on TARGET writes an output past 4 GiB, whole: under a
# file-size limit a little past 4 GiB, the record that meets the limit is
# taken back, and the report counts the whole records before it, all at
# offsets beyond 32 bits. Natively when TARGET is absent or "native", else
# in the cross build build-TARGET through the target's emulator, as
# run-cross-tests.sh runs its suites. It writes about 6 GB in a scratch
# directory of the build, removed at the end, and takes minutes: a check of
# its own, beside exhaustive-check.sh, rather than a test of the suite.
# Usage: large-output-check.sh [TARGET]
#   TARGET: native, windows-x86_64, windows-i686, linux-i686, linux-aarch64
#   or linux-s390x.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

usage() {
  echo "usage: large-output-check.sh" \
    "[native|windows-x86_64|windows-i686|linux-i686|linux-aarch64|linux-s390x]" >&2
  exit 2
}
(($# <= 1)) || usage
target=${1:-native}

source "$top/scripts/cross-targets.sh"
[[ $target == native ]] || cross_toolchain "$target" >/dev/null || usage
configure_target_build "$target"
# The exhaustive check's command file holds the emulator's words.
cmake --build "$build" --target powers exhaustive_check
mapfile -t command <"$build/tests/exhaustive/command"
launcher=("${command[@]:0:${#command[@]}-1}")

scratch="$build/large-output"
rm -rf "$scratch"
mkdir -p "$scratch"
cleanup() { rm -rf "$scratch"; }
if [[ $target == windows-* ]]; then
  export WINEPREFIX="$scratch-wine-prefix" WINEDEBUG=-all
  prefix_script="$top/tests/cross/wine-prefix.sh"
  cleanup() {
    bash "$prefix_script" stop
    rm -rf "$scratch"
  }
  trap cleanup EXIT
  bash "$prefix_script" start "${launcher[@]}"
  record=$'  0.333333343\r'
  program="$build/powers/powers.exe"
else
  trap cleanup EXIT
  record='  0.333333343'
  program="$build/powers/powers"
fi
record_length=$((${#record} + 1))

# A limit past 4 GiB that no record ends at, and pairs enough to reach it.
limit=$(((1 << 32) + (1 << 20) + 5))
((limit % record_length != 0)) || limit=$((limit + 1))
pairs=$((limit / record_length + 1000))
cd "$scratch"
{
  echo "$pairs"
  # yes ends by SIGPIPE when head has its lines.
  (set +o pipefail && yes '3 -1' | head -n "$pairs")
} >PotenciasEntrada.txt

echo "large output check on $target: $pairs pairs, a file-size limit of $limit bytes"
start=$(date +%s)
status=0
if [[ $target == windows-* ]]; then
  # Windows has no signal for a write past a size limit: the write fails.
  # Under Wine the limit would raise SIGXFSZ in Wine itself, which the
  # program cannot see to, so it is ignored from the start.
  (trap '' XFSZ && prlimit --fsize="$limit" "${launcher[@]}" "$program") 2>report.txt || status=$?
else
  prlimit --fsize="$limit" "${launcher[@]}" "$program" 2>report.txt || status=$?
fi
echo "ran in $(($(date +%s) - start)) s, exit status $status"

fail() {
  echo "FAILED: $*" >&2
  cat report.txt >&2
  exit 1
}
size=$(stat -c %s PotenciasSaida.txt)
((size > (1 << 32))) || fail "the output ends at $size bytes, not past 4 GiB"
((size % record_length == 0)) || fail "the output ends inside a record, at $size bytes"
((size < limit && size + record_length > limit)) ||
  fail "the record that met the limit at $limit was not taken back: $size bytes"
last=$(tail -c "$record_length" PotenciasSaida.txt | head -n 1)
[[ $last == "$record" ]] || fail "the last record is \"$last\""
whole=$((size / record_length))
expected="PotenciasSaida.txt: $whole whole records written before the failure"
[[ $(tail -n 1 report.txt | tr -d '\r') == "$expected" ]] ||
  fail "the report's last line is not: $expected"
((status != 0)) || fail "the run ended with status 0"
echo "large output check on $target: $whole whole records, $size bytes, as the report says"
