#!/usr/bin/env bash
# Builds the programs and runs both in a scratch directory on the bundled
# example input, shows the files they made, then removes the directory.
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
