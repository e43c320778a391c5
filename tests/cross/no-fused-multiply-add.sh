#!/usr/bin/env bash
# Fails when a program holds a fused multiply-add: each product must be
# rounded before it is added, on processors whose compilers would fuse them.
# Usage: no-fused-multiply-add.sh OBJDUMP MNEMONIC_REGEX PROGRAM...
set -euo pipefail
objdump=$1 mnemonics=$2
shift 2
status=0
for program in "$@"; do
  if fused=$("$objdump" -d --no-show-raw-insn "$program" | grep -E "^\s+[0-9a-f]+:\s+($mnemonics)\s"); then
    echo "$program: fused multiply-adds:" >&2
    head -5 <<<"$fused" >&2
    status=1
  fi
done
exit "$status"
