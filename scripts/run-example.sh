#!/usr/bin/env bash
# Builds the programs and runs both in a scratch directory on the bundled
# example input, shows the files they made, then removes the directory and
# says where the programs are and how to run them.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

"$top/scripts/install-deps.sh" build
cmake -S "$top" -B "$top/build-example" -G Ninja -DBUILD_TESTING=OFF >/dev/null
cmake --build "$top/build-example" --target powers factorials

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$top/examples/PotenciasEntrada.txt" "$scratch/"
(cd "$scratch" && "$top/build-example/powers/powers" && "$top/build-example/factorials/factorials")
for file in PotenciasEntrada.txt PotenciasSaida.txt Fatorial.txt; do
  echo "== $file"
  cat "$scratch/$file"
done
echo "(the scratch directory $scratch is removed)"
programs=$top/build-example
cat <<EOF

The programs: $programs/powers/powers
              $programs/factorials/factorials
Each works in the current directory: go to the one that holds
PotenciasEntrada.txt and run powers by its path, or put both on PATH for
this shell first, then run powers and factorials by name:
  export PATH="$programs/powers:$programs/factorials:\$PATH"
EOF
