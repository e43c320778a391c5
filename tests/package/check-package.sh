#!/usr/bin/env bash
# Builds the programs in a plain Release tree of its own, whatever the
# instrumentation of the tree that runs the test, makes the Debian package
# there with cpack, and checks it: lintian finds no error and no warning,
# the dependencies are the packages of the libraries the programs need, the
# programs are hardened, and the package installs into a scratch root, runs
# the example and uninstalls.
# Usage: check-package.sh SOURCE_DIR WORK_DIR [CMAKE_ARGUMENT...]
#   CMAKE_ARGUMENT  for the Release tree's configuration, e.g. the compiler
set -euo pipefail
source_dir=$1
work_dir=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
tree=$work_dir/release
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Flags from the environment would instrument the tree as they may the
# caller's.
env -u CFLAGS -u CXXFLAGS -u CPPFLAGS -u LDFLAGS \
  cmake -S "$source_dir" -B "$tree" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "$@" >/dev/null
cmake --build "$tree" >/dev/null
(cd "$tree" && cpack -G DEB -B "$scratch/package" >/dev/null)
deb=$(echo "$scratch"/package/powers_*.deb)

# lintian's note that it runs as root is no finding.
lintian --fail-on error,warning "$deb" 2> >(grep -v 'running with root privileges' >&2) ||
  { echo "lintian: errors or warnings above" >&2; exit 1; }
echo "lintian: no error, no warning"

contents=$scratch/contents
dpkg-deb -x "$deb" "$contents"
programs=("$contents/usr/bin/powers" "$contents/usr/bin/factorials" "$contents/usr/bin/powers-check")

# The package that holds a library, asked of dpkg under both spellings of a
# path on a merged /usr.
owner() {
  local path=$1 candidate
  for candidate in "$path" "${path#/usr}" "/usr$path"; do
    dpkg -S "$candidate" 2>/dev/null | sed -n '1s/[:,].*//p' | grep . && return
  done
  echo "no package holds $path" >&2
  return 1
}

# What the programs need: the package of each library in their NEEDED
# entries, as the dynamic loader finds it.
needed=$(
  for program in "${programs[@]}"; do
    libraries=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
    for library in $libraries; do
      path=$(ldd "$program" | awk -v name="$library" '$1 == name && $2 == "=>" { print $3 }')
      [[ -n $path ]] || { echo "$program: $library not found" >&2; exit 1; }
      owner "$path"
    done
  done | sort -u
)
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
declared=$(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*)//; s/ //g; /^$/d' | sort -u)
if [[ $declared != "$needed" ]]; then
  echo "the dependencies are not the packages of the libraries the programs need:" >&2
  diff <(echo "$needed") <(echo "$declared") | sed -n 's/^</  needed, not declared:/p; s/^>/  declared, not needed:/p' >&2
  exit 1
fi
# A dependency without a lower bound would admit a library too old for the
# symbols the programs use.
tr ',' '\n' <<<"$depends" | grep -v -q '(>= ' &&
  { echo "a dependency without a version: $depends" >&2; exit 1; }

# The tree's programs still have their symbols, for the checks that need them.
bash "$here/check-hardening.sh" "$tree/powers/powers" "$tree/factorials/factorials" \
  "$tree/powers-check/powers-check" "${programs[@]}"

root=$scratch/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
# The scratch root's package database has no libc; the host's is used.
dpkg --root="$root" --force-depends --force-script-chrootless -i "$deb" >/dev/null 2>&1
for file in usr/bin/powers usr/bin/factorials usr/bin/powers-check usr/share/man/man1/powers.1.gz \
  usr/share/man/man1/factorials.1.gz usr/share/man/man1/powers-check.1.gz \
  usr/share/doc/powers/copyright \
  usr/share/doc/powers/changelog.gz; do
  [[ -e "$root/$file" ]] || { echo "not installed: /$file" >&2; exit 1; }
done

examples=$source_dir/examples
run=$scratch/run
mkdir "$run"
cp "$examples/PotenciasEntrada.txt" "$run/"
(cd "$run" && "$root/usr/bin/powers-check" && "$root/usr/bin/powers" && "$root/usr/bin/factorials")
cmp "$run/PotenciasSaida.txt" "$examples/PotenciasSaida.txt"
cmp "$run/Fatorial.txt" "$examples/Fatorial.txt"

dpkg --root="$root" --force-script-chrootless -r powers >/dev/null 2>&1
[[ ! -e "$root/usr/bin/powers" ]] || { echo "not removed: /usr/bin/powers" >&2; exit 1; }
echo "package installs, runs the example and uninstalls"
