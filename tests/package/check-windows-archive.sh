#!/usr/bin/env bash
# Makes the Windows archive of a cross build with cpack and checks it: its
# name says the programs' pointer size, it holds the two programs and the
# README and LICENSE with CR LF line ends, the programs are hardened, and
# unzipped they make the example's files under Wine.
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
expected=$(printf './%s/%s\n' "$top" LICENSE.txt "$top" README.txt "$top" factorials.exe \
  "$top" powers.exe)
[[ $files == "$expected" ]] || { printf 'the archive holds:\n%s\n' "$files" >&2; exit 1; }
unpacked=$scratch/unpacked/$top

# The name follows the programs: PE32+ is a 64-bit program.
headers=$("$objdump" -p "$unpacked/powers.exe")
if grep -q 'Magic.*PE32+' <<<"$headers"; then bits=64; else bits=32; fi
[[ $top == "powers-$version-win$bits" ]] ||
  { echo "$top.zip holds ${bits}-bit programs of version $version" >&2; exit 1; }

for text in README.md LICENSE; do
  name=${text%.md}.txt
  cmp "$unpacked/$name" <(sed 's/$/\r/' "$source_dir/$text") ||
    { echo "$name is not $text with CR LF line ends" >&2; exit 1; }
done

bash "$here/check-hardening.sh" --objdump="$objdump" "$unpacked/powers.exe" "$unpacked/factorials.exe"

run=$scratch/run
mkdir "$run"
examples=$source_dir/examples
cp "$examples/PotenciasEntrada.txt" "$run/"
(cd "$run" && "${wine[@]}" "$unpacked/powers.exe" && "${wine[@]}" "$unpacked/factorials.exe") \
  </dev/null
# The example's files as Windows programs write them: CR LF record ends and
# msvcrt's exponents of at least three digits.
for file in PotenciasSaida.txt Fatorial.txt; do
  cmp "$run/$file" <(sed 's/\([Ee][+-]\)\([0-9][0-9]\)$/\10\2/; s/$/\r/' "$examples/$file") ||
    { echo "$file differs from the example's" >&2; exit 1; }
done
echo "$top.zip: the programs run the example under Wine"
