#!/usr/bin/env bash
# Fails unless each program is a console program of the expected PE format
# that imports the system's KERNEL32.dll and msvcrt.dll and no other DLL,
# so that it runs when copied anywhere on its own.
# Usage: windows-executables.sh OBJDUMP FORMAT PROGRAM...  (FORMAT: pei-i386,
# pei-x86-64)
set -euo pipefail
objdump=$1 format=$2
shift 2
status=0
for program in "$@"; do
  headers=$("$objdump" -p "$program")
  if ! grep -q "file format $format\$" <<<"$headers"; then
    echo "$program: not of the format $format" >&2
    status=1
  fi
  if ! grep -qE '^Subsystem\s+0+3\s' <<<"$headers"; then
    echo "$program: not a console program" >&2
    status=1
  fi
  dlls=$(sed -n 's/^\s*DLL Name: //p' <<<"$headers" | sort -f | tr '\n' ' ')
  if [[ ${dlls,,} != "kernel32.dll msvcrt.dll " ]]; then
    echo "$program: imports ${dlls:-no DLL}" >&2
    status=1
  fi
done
exit "$status"
