#!/usr/bin/env bash
# Checks the hardening of programs from what their headers show.
#   ELF: a position-independent executable, read-only relocations bound at
#        start (RELRO and BIND_NOW), the stack protector in use, and
#        fortified C library calls wherever it calls one that has a checked
#        form; on x86, when the program keeps its symbols, main begins
#        with the landing pad of -fcf-protection.
#   PE:  ASLR (dynamic base, with the relocations it needs), NX
#        compatibility, and high-entropy ASLR for a 64-bit program.
# -fstack-clash-protection leaves nothing in the headers to check.
# Usage: check-hardening.sh [--objdump=PROGRAM] PROGRAM...
#   --objdump  the objdump that reads the programs (objdump)
set -euo pipefail
objdump=objdump
if [[ ${1:-} == --objdump=* ]]; then
  objdump=${1#--objdump=}
  shift
fi
(($#)) || { echo "usage: $0 [--objdump=PROGRAM] PROGRAM..." >&2; exit 2; }

failures=0
listing=$(mktemp)
trap 'rm -f "$listing"' EXIT
fail() {
  echo "$program: $*" >&2
  failures=$((failures + 1))
}

check_elf() {
  local header dynamic segments symbols
  header=$(readelf -h "$program")
  dynamic=$(readelf -d "$program")
  segments=$(readelf -lW "$program")
  symbols=$(readelf --dyn-syms -W "$program")
  grep -q 'Type: *DYN' <<<"$header" && grep -q 'FLAGS_1.*PIE' <<<"$dynamic" ||
    fail "not a position-independent executable"
  grep -q GNU_RELRO <<<"$segments" || fail "no RELRO segment"
  grep -q 'FLAGS.*BIND_NOW' <<<"$dynamic" || fail "symbols not bound at start (no BIND_NOW)"
  grep -q ' __stack_chk_fail' <<<"$symbols" || fail "no stack protector"
  # A fortified call shows as an import of its checked form, __NAME_chk. A
  # program with none fails only if it calls a function that the C library
  # has a checked form of: it may have nothing to fortify.
  if ! grep -q -E ' __[a-z0-9_]+_chk(@|$)' <<<"$symbols"; then
    local libc checkable imported unchecked
    libc=$(ldd "$program" 2>/dev/null | awk '$1 == "libc.so.6" { print $3 }')
    checkable=$(readelf --dyn-syms -W "${libc:-/lib/$(gcc -dumpmachine)/libc.so.6}" |
      sed -n 's/.* __\([a-z0-9_]*\)_chk@.*/\1/p' | sort -u)
    imported=$(awk '$7 == "UND" { sub(/@.*/, "", $8); print $8 }' <<<"$symbols" | sort -u)
    unchecked=$(comm -12 <(echo "$checkable") <(echo "$imported") | tr '\n' ' ')
    [[ -z $unchecked ]] || fail "no fortified C library call, though it calls ${unchecked% }"
  fi
  if grep -q 'Machine: *Advanced Micro Devices X86-64\|Machine: *Intel 80386' <<<"$header" &&
    readelf -sW "$program" >"$listing" &&
    grep -q -E ' FUNC +GLOBAL +DEFAULT +[0-9]+ main$' "$listing"; then
    "$objdump" -d --no-show-raw-insn "$program" >"$listing"
    grep -A1 '^[0-9a-f]* <main>:$' "$listing" | grep endbr >/dev/null ||
      fail "main has no endbr landing pad (-fcf-protection)"
  fi
}

check_pe() {
  local headers
  headers=$("$objdump" -p "$program")
  grep -q -w DYNAMIC_BASE <<<"$headers" || fail "no dynamic base (ASLR)"
  # Without base relocations the loader cannot move the image at all.
  grep -q -E 'Entry 5 [0-9a-f]+ [0-9a-f]*[1-9a-f][0-9a-f]* Base Relocation Directory' \
    <<<"$headers" || fail "no base relocations: the image cannot be moved"
  grep -q -w NX_COMPAT <<<"$headers" || fail "not NX compatible"
  if grep -q 'Magic.*PE32+' <<<"$headers"; then
    grep -q -w HIGH_ENTROPY_VA <<<"$headers" || fail "no high-entropy ASLR"
  fi
}

for program in "$@"; do
  case $(head -c 4 "$program" | od -An -tx1 | tr -d ' ') in
  7f454c46) check_elf ;;
  4d5a*) check_pe ;;
  *) fail "neither ELF nor PE" ;;
  esac
done
((failures == 0)) || exit 1
echo "hardened: $*"
