#!/usr/bin/env bash
# Builds the Debian package, checks its dependencies, installs it into a
# scratch root with dpkg and runs the installed programs on the example.
# Usage: check-package.sh BUILD_DIR EXAMPLES_DIR
set -euo pipefail
build=$1
examples=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >/dev/null
deb=$(echo "$work"/package/powers_*.deb)

# The C library alone, whatever version.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
extra=$(tr ',' '\n' <<<"$depends" | sed 's/(.*)//; s/ //g' | grep -v -x -E 'libc6' || true)
if [[ -n "$extra" ]]; then
  echo "unexpected dependencies: $extra" >&2
  exit 1
fi

root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
# The scratch root's package database has no libc; the host's is used.
dpkg --root="$root" --force-depends --force-script-chrootless -i "$deb" >/dev/null 2>&1
for file in usr/bin/powers usr/bin/factorials usr/share/man/man1/powers.1 \
  usr/share/man/man1/factorials.1; do
  [[ -e "$root/$file" ]] || { echo "not installed: /$file" >&2; exit 1; }
done

run=$work/run
mkdir "$run"
cp "$examples/PotenciasEntrada.txt" "$run/"
(cd "$run" && "$root/usr/bin/powers" && "$root/usr/bin/factorials")
cmp "$run/PotenciasSaida.txt" "$examples/PotenciasSaida.txt"
cmp "$run/Fatorial.txt" "$examples/Fatorial.txt"

dpkg --root="$root" --force-script-chrootless -r powers >/dev/null 2>&1
[[ ! -e "$root/usr/bin/powers" ]] || { echo "not removed: /usr/bin/powers" >&2; exit 1; }
echo "package installs, runs the example and uninstalls"
