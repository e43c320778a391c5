#!/usr/bin/env bash
# Makes the Windows archive of a cross build with cpack and checks it: its
# name says the programs' pointer size; it holds the two programs, the
# README written for Windows, the LICENSE and the manual pages as text
# written for Windows, all texts with CR LF line ends; every file the README
# names is in it, and it names nothing of the sources; the programs are hardened; unzipped, they
# make the example's files under Wine, the README's steps for a file of
# another name work in cmd, the sessions of the README and the manual pages
# print what they show and the README's batch file stops where it says.
# Usage: check-windows-archive.sh BUILD_DIR SOURCE_DIR WORK_DIR VERSION OBJDUMP WINE...
#   VERSION  the project's version
#   OBJDUMP  the objdump that reads the programs
#   WINE     the command that runs a Windows program: the Wine loader, then
#            any arguments of its own
set -euo pipefail
build_dir=$1
source_dir=$2
work_dir=$3
version=$4
objdump=$5
shift 5
wine=("$@")
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)

# A Wine prefix of this test's own, made or brought up to date before the
# programs run; its server ends with the test.
export WINEPREFIX=$work_dir/wine-prefix WINEDEBUG=-all
prefix_script=$source_dir/tests/cross/wine-prefix.sh
trap 'bash "$prefix_script" stop; rm -rf "$scratch"' EXIT
bash "$prefix_script" start "${wine[@]}"

(cd "$build_dir" && cpack -G ZIP -B "$scratch/package" >/dev/null)
archives=("$scratch"/package/powers-*.zip)
((${#archives[@]} == 1)) || { echo "not one archive: ${archives[*]}" >&2; exit 1; }
archive=${archives[0]}
top=$(basename "$archive" .zip)
unzip -q "$archive" -d "$scratch/unpacked"
files=$(cd "$scratch/unpacked" && find . -type f | sort)
expected=$(printf "./$top/%s\n" LICENSE.txt README.txt factorials.exe manual-factorials.txt \
  manual-powers-check.txt manual-powers.txt powers-check.exe powers.exe)
[[ $files == "$expected" ]] || { printf 'the archive holds:\n%s\n' "$files" >&2; exit 1; }
unpacked=$scratch/unpacked/$top

# The name follows the programs: PE32+ is a 64-bit program.
headers=$("$objdump" -p "$unpacked/powers.exe")
if grep -q 'Magic.*PE32+' <<<"$headers"; then bits=64; else bits=32; fi
[[ $top == "powers-$version-win$bits" ]] ||
  { echo "$top.zip holds ${bits}-bit programs of version $version" >&2; exit 1; }

for text in cmake/windows/README.txt LICENSE; do
  name=$(basename "${text%.txt}").txt
  cmp "$unpacked/$name" <(sed 's/$/\r/' "$source_dir/$text") ||
    { echo "$name is not $text with CR LF line ends" >&2; exit 1; }
done
readme=$(tr -d '\r' <"$unpacked/README.txt")

# The manual pages: text, every line ending in CR LF, with their sections,
# written for Windows: cmd's prompt in their examples, nothing of a Linux
# shell or its signals.
for program in powers factorials powers-check; do
  manual=$unpacked/manual-$program.txt
  if LC_ALL=C grep -q $'[^\r -~]' "$manual" || grep -qv $'\r$' "$manual" ||
    ! grep -q $'^DIAGNOSTICS\r$' "$manual"; then
    echo "manual-$program.txt is not the manual page as text with CR LF line ends" >&2
    exit 1
  fi
  if ! grep -qF 'C:\tables> ' "$manual" ||
    grep -nE '^ *\$ |printf|echo \$|/home/|/dev/|ulimit|xargs|SIG[A-Z]|\<134\>|[a-z]\([0-9]\)' "$manual"; then
    echo "manual-$program.txt is not written for Windows (above)" >&2
    exit 1
  fi
done

# Each file the README names is in the archive, but for the ones a user
# makes; no path of the sources, no address.
users_files="PotenciasEntrada.txt PotenciasSaida.txt Fatorial.txt PotenciasEntrada.txt.txt
  data.txt results.txt runs.cmd"
for name in $(grep -oE '[A-Za-z0-9_.-]+\.(exe|txt|md|cmd|html)\b' <<<"$readme" | sort -u); do
  [[ -e $unpacked/$name || " ${users_files//$'\n'/ } " == *" $name "* ]] ||
    { echo "README.txt names $name, which the archive does not hold" >&2; exit 1; }
done
if grep -nE '\b(docs|scripts|man|cmake|tests|examples)/|\.md\b|https?:|bash |sudo ' <<<"$readme"; then
  echo "README.txt names the sources or a Linux command (above)" >&2
  exit 1
fi

bash "$here/check-hardening.sh" --objdump="$objdump" "$unpacked/powers.exe" "$unpacked/factorials.exe" \
  "$unpacked/powers-check.exe"

run=$scratch/run
mkdir "$run"
examples=$source_dir/examples
cp "$examples/PotenciasEntrada.txt" "$run/"
(cd "$run" && "${wine[@]}" "$unpacked/powers-check.exe" && "${wine[@]}" "$unpacked/powers.exe" &&
  "${wine[@]}" "$unpacked/factorials.exe") </dev/null
# An example's file as Windows programs write it: CR LF record ends and
# msvcrt's exponents of at least three digits.
as_windows_writes() {
  sed 's/\([Ee][+-]\)\([0-9][0-9]\)$/\10\2/; s/$/\r/' "$examples/$1"
}
for file in PotenciasSaida.txt Fatorial.txt; do
  cmp "$run/$file" <(as_windows_writes "$file") ||
    { echo "$file differs from the example's" >&2; exit 1; }
done

# Sessions in cmd, in the README and the manual pages, run as they show
# them: a command follows the prompt, the lines after it are what it
# prints. session_lines TEXT INDENT COMMAND [N]: what the N-th (the first)
# COMMAND prints in TEXT, whose sessions are indented by INDENT blanks.
session_lines() {
  local margin
  margin=$(printf '%*s' "$2" '')
  # From the environment: awk -v would take the backslashes as escapes.
  start="${margin}C:\\tables> $3" prompt="${margin}C:\\tables> " nth=${4:-1} indent=$2 awk '
    $0 == ENVIRON["start"] && ++seen == ENVIRON["nth"] { inside = 1; next }
    inside && (index($0, ENVIRON["prompt"]) == 1 || $0 == "") { exit }
    inside { print substr($0, ENVIRON["indent"] + 1) }' <<<"$1"
}
# The README's lines are indented by two blanks.
session_part() { session_lines "$readme" 2 "$@"; }
# run_in FOLDER PROGRAM: runs the program in FOLDER, the status in $status
# and the report in $report, with the folder as the sessions name it.
run_in() {
  status=0
  (cd "$1" && "${wine[@]}" "$unpacked/$2.exe") </dev/null 2>"$scratch/report" || status=$?
  # The folder as Wine names it, Z: and the Linux path, is the sessions'.
  local windows_path=Z:${1//\//\\}
  report=$(tr -d '\r' <"$scratch/report")
  report=${report//"$windows_path"/C:\\tables}
}
# same_as EXPECTED WHAT: the report is EXPECTED.
same_as() {
  diff -u --label "$2" --label "what the program prints" <(printf '%s\n' "$1") \
    <(printf '%s\n' "$report") || { echo "$2 is not what the program prints" >&2; exit 1; }
}
with_crlf() { sed 's/$/\r/'; }

# The README's failing session: its input, report, status and output.
failing=$scratch/failing
mkdir "$failing"
session_part "type PotenciasEntrada.txt" | with_crlf >"$failing/PotenciasEntrada.txt"
[[ -s $failing/PotenciasEntrada.txt ]] || { echo "README.txt shows no failing session" >&2; exit 1; }
run_in "$failing" powers
same_as "$(session_part powers)" "README.txt's failing session"
[[ $(session_part "echo %ERRORLEVEL%") == "$status" ]] ||
  { echo "README.txt shows status $(session_part "echo %ERRORLEVEL%"), powers.exe ended with $status" >&2; exit 1; }
cmp <(session_part "type PotenciasSaida.txt" | with_crlf) "$failing/PotenciasSaida.txt" ||
  { echo "README.txt shows another PotenciasSaida.txt" >&2; exit 1; }

# Its missing input beside a name that nearly matches.
near=$scratch/near-name
mkdir "$near"
names=$(session_part "dir /b PotenciasEntrada*")
[[ -n $names ]] || { echo "README.txt shows no name beside a missing input" >&2; exit 1; }
while IFS= read -r name; do with_crlf <"$examples/PotenciasEntrada.txt" >"$near/$name"; done <<<"$names"
run_in "$near" powers
same_as "$(session_part powers 2)" "README.txt's missing input"

# The manual pages' sessions: powers' two, factorials' one.
manual=$(tr -d '\r' <"$unpacked/manual-powers.txt")
manual_part() { session_lines "$manual" 14 "$@"; }
session=$scratch/manual-powers
mkdir "$session"
manual_part "type PotenciasEntrada.txt" | with_crlf >"$session/PotenciasEntrada.txt"
run_in "$session" powers
((status == 0)) || { echo "manual-powers.txt's first run ended with $status" >&2; exit 1; }
same_as "$(manual_part powers)" "manual-powers.txt's first run"
cmp <(manual_part "type PotenciasSaida.txt" | with_crlf) "$session/PotenciasSaida.txt" ||
  { echo "manual-powers.txt shows another PotenciasSaida.txt" >&2; exit 1; }
run_in "$session" powers
same_as "$(manual_part powers 2)" "manual-powers.txt's second run"
[[ $(manual_part "echo %ERRORLEVEL%") == "$status" ]] ||
  { echo "manual-powers.txt shows another status than $status" >&2; exit 1; }
rm "$session/PotenciasSaida.txt"
manual_part "type PotenciasEntrada.txt" 2 | with_crlf >"$session/PotenciasEntrada.txt"
run_in "$session" powers
same_as "$(manual_part powers 3)" "manual-powers.txt's run with a typo"
cmp <(manual_part "type PotenciasSaida.txt" 2 | with_crlf) "$session/PotenciasSaida.txt" ||
  { echo "manual-powers.txt shows another PotenciasSaida.txt after the typo" >&2; exit 1; }
manual=$(tr -d '\r' <"$unpacked/manual-factorials.txt")
session=$scratch/manual-factorials
mkdir "$session"
run_in "$session" factorials
((status == 0)) || { echo "manual-factorials.txt's first run ended with $status" >&2; exit 1; }
same_as "$(manual_part factorials)" "manual-factorials.txt's first run"
cmp <(manual_part "more +12 Fatorial.txt" | with_crlf) <(tail -n 1 "$session/Fatorial.txt") ||
  { echo "manual-factorials.txt shows another last line of Fatorial.txt" >&2; exit 1; }
run_in "$session" factorials
same_as "$(manual_part factorials 2)" "manual-factorials.txt's second run"
[[ $(manual_part "echo %ERRORLEVEL%") == "$status" ]] ||
  { echo "manual-factorials.txt shows another status than $status" >&2; exit 1; }

# The README's steps for a file of another name in cmd, with the copy and
# then with the hard link: results.txt is the example's output.
other_name_steps=$(awk '/^  cmd:$/ { inside = 1; next } /^  PowerShell:$/ { exit } inside { print substr($0, 5) }' \
  <<<"$readme")
hard_link=$(grep -E '^    mklink /H ' <<<"$readme" | sed 's/^    //')
[[ -n $other_name_steps && -n $hard_link ]] || { echo "README.txt shows no steps for a file of another name" >&2; exit 1; }
for input_step in "$(head -n 1 <<<"$other_name_steps")" "$hard_link"; do
  other=$scratch/other-name
  rm -rf "$other" && mkdir "$other"
  cp "$unpacked/powers.exe" "$other/"
  sed 's/$/\r/' "$examples/PotenciasEntrada.txt" >"$other/data.txt"
  (cd "$other" && printf '%s\n' "$input_step" "$(tail -n +2 <<<"$other_name_steps")" |
    while IFS= read -r step; do "${wine[@]}" cmd /c "$step" </dev/null >/dev/null || exit 1; done) ||
    { echo "README.txt's steps for a file of another name failed, with $input_step" >&2; exit 1; }
  cmp "$other/results.txt" <(as_windows_writes PotenciasSaida.txt) ||
    { echo "README.txt's steps for a file of another name, with $input_step, made another results.txt" >&2; exit 1; }
done

# The README's batch file, with the programs' folder where they are, over
# three folders, the failing one first and then in the middle: it runs
# powers once in each folder up to the failing one and in no later one,
# names that folder and ends with its status.
runs=$(awk '/^  @echo off$/ { inside = 1 } /^The same in PowerShell:$/ { exit } inside { print substr($0, 3) }' \
  <<<"$readme")
runs=${runs//'C:\tools\powers\'/"Z:${unpacked//\//\\}\\"}
grep -q 'powers.exe' <<<"$runs" || { echo "README.txt shows no batch file" >&2; exit 1; }
for failing_folder in a b; do
  batch=$scratch/batch-$failing_folder
  mkdir -p "$batch/a" "$batch/b" "$batch/c"
  sed 's/$/\r/' <<<"$runs" >"$batch/runs.cmd"
  for folder in a b c; do
    if [[ $folder == "$failing_folder" ]]; then input=$failing; else input=$examples; fi
    cp "$input/PotenciasEntrada.txt" "$batch/$folder/"
  done
  status=0
  (cd "$batch" && "${wine[@]}" cmd /c runs.cmd) </dev/null >"$scratch/batch.out" 2>&1 || status=$?
  ran_before=true
  [[ $failing_folder == a || -e $batch/a/PotenciasSaida.txt ]] || ran_before=false
  if ((status != 3)) || ! $ran_before || [[ -e $batch/c/PotenciasSaida.txt ]] ||
    ! grep -qF "powers failed in \"Z:${batch//\//\\}\\$failing_folder\" with status 3" "$scratch/batch.out" ||
    (($(grep -c '^apparent state:' "$scratch/batch.out") != 1)); then
    echo "README.txt's batch file, failing in $failing_folder, ended with $status, printing:" >&2
    cat "$scratch/batch.out" >&2
    exit 1
  fi
done
echo "$top.zip: the programs run the example, the sessions of the README and the manual pages, and the README's batch file under Wine"
