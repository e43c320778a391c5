#!/usr/bin/env bash
# A report names a folder as the console shows it: run in a folder whose
# name is not ASCII, the Windows powers writes its report to a console as
# text (Wine's console puts it on the terminal in UTF-8) and to a pipe as
# the ANSI code page's bytes, as before.
# Usage: console-report.sh POWERS WINE...  (WINEPREFIX set; the prefix made)
set -euo pipefail
powers=$1
shift
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Wine takes its ANSI code page, 1252, from the locale.
export LC_ALL=C.UTF-8
folder=$scratch/José
mkdir "$folder"
cp "$powers" "$folder/powers.exe"
cd "$folder"

# With no input the report gives the input's full path. script(1) runs the
# program on a terminal, which Wine makes its console; cmd sets the output
# code page of a Western console, where 0xE9 is a Greek theta.
command=$(printf '%q ' "$@" cmd /c 'chcp 437 & powers.exe')
script -qec "$command" /dev/null </dev/null >"$scratch/console" 2>&1 || true
grep -q 'José\\PotenciasEntrada.txt: cannot open it for reading' "$scratch/console" ||
  { echo "the console does not show the folder's name:" >&2; cat -A "$scratch/console" >&2; exit 1; }

status=0
"$@" powers.exe </dev/null 2>"$scratch/pipe" || status=$?
((status == 3)) || { echo "powers ended with $status, not 3" >&2; exit 1; }
grep -q $'Jos\xe9\\\\PotenciasEntrada.txt: cannot open it for reading\r$' "$scratch/pipe" ||
  { echo "a pipe does not get the ANSI code page's bytes:" >&2; cat -A "$scratch/pipe" >&2; exit 1; }
echo "console and pipe: the folder's name as each shows it"
