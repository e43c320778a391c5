#!/usr/bin/env bash
# A report names a folder as the console shows it: run in a folder whose
# name is not ASCII, the Windows powers writes its report to a console as
# text (Wine's console puts it on the terminal in UTF-8) and to a pipe as
# the ANSI code page's bytes, as before. The folder's name is long enough
# that the report goes to the console in more than one piece.
# Usage: console-report.sh POWERS WINE...  (WINEPREFIX set; the prefix made)
set -euo pipefail
powers=$1
shift
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Wine takes its ANSI code page, 1252, from the locale.
export LC_ALL=C.UTF-8
name=José-$(printf 'é%.0s' {1..120})
folder=$scratch/$name
mkdir "$folder"
cp "$powers" "$folder/powers.exe"
cd "$folder"
# A byte order mark: the report shows the input's full path, the line, a
# note and a help line.
printf '\xef\xbb\xbf3\r\n2 3\r\n' >PotenciasEntrada.txt

# script(1) runs the program on a terminal, which Wine makes its console,
# wide enough that no line is broken; cmd sets the output code page of a
# Western console, where 0xE9 is a Greek theta.
command="stty cols 1000 rows 50; $(printf '%q ' "$@" cmd /c 'chcp 437 & powers.exe')"
script -qec "$command" /dev/null </dev/null >"$scratch/console" 2>&1 || true
rm -f PotenciasSaida.txt
status=0
"$@" powers.exe </dev/null 2>"$scratch/pipe" || status=$?
((status == 3)) || { echo "powers ended with $status, not 3" >&2; exit 1; }

(($(wc -c <"$scratch/pipe") > 512)) || { echo "the report fits in one piece" >&2; exit 1; }
grep -q $'Jos\xe9-\xe9\xe9' "$scratch/pipe" ||
  { echo "a pipe does not get the ANSI code page's bytes:" >&2; cat -A "$scratch/pipe" >&2; exit 1; }
# The console's text is the pipe's bytes read in the ANSI code page, the
# terminal's own control sequences and line ends aside. Wine may draw a
# blank as a move of the cursor over a cell it cleared (ESC [ n C), as it
# does where a piece of 512 bytes ends on one: that move shows blanks.
shown=$(perl -pe 's/\e\[(\d*)C/" " x ($1 eq "" ? 1 : $1)/ge; s/\e\[[?0-9;]*[a-zA-Z]//g; s/\r//g' \
  "$scratch/console" | sed -n '/^invalid number/,$p')
expected=$(iconv -f CP1252 -t UTF-8 "$scratch/pipe" | tr -d '\r')
[[ $shown == *"$name\\PotenciasEntrada.txt:1:1:"* && $shown == "$expected" ]] ||
  { diff <(echo "$expected") <(echo "$shown") >&2; echo "the console does not show the report as it reads" >&2; exit 1; }
echo "console and pipe: the folder's name as each shows it"
