#!/usr/bin/env bash
# Checks that each program loads the C library alone: its dynamic section
# names libc.so.6 and no other shared library (no C++ library, libm or
# libgcc_s), which keeps start-up short.
# Usage: check-shared-libraries.sh PROGRAM...
#        check-shared-libraries.sh --skip REASON    (exits 77, CTest's skip)
set -euo pipefail
if [[ ${1:-} == --skip ]]; then
  echo "skipped: $2"
  exit 77
fi
status=0
for program in "$@"; do
  needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
  echo "$(basename "$program"): ${needed:-nothing}"
  if [[ $needed != "libc.so.6 " ]]; then
    echo "$program needs more than libc.so.6: $needed" >&2
    status=1
  fi
done
exit $status
