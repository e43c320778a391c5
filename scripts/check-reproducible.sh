#!/usr/bin/env bash
# Builds the packages of the current commit with reprotest: a first build,
# then builds varied in every way reprotest knows (build path, time, time
# zone, locale, umask, user and group, file order, host and domain name,
# kernel version, CPU count, address-space layout, home, PATH and the
# environment), and fails unless all give the same bytes, each file dated
# at the commit. Where they differ, diffoscope's report of what does is
# printed. Prints what each build varied and the sha256 of each package.
# With REPORT_DIR set, the packages of each build and reprotest's log, with
# diffoscope's report, are kept there.
# Usage: check-reproducible.sh TARGET...
#   TARGET: deb, windows-x86_64 or windows-i686 (scripts/build-packages.sh)
# Builds from a clone of the commit: uncommitted changes are not in it.
# Run as root, one build runs as the user nobody.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
(($# >= 1)) || { echo "usage: check-reproducible.sh deb|windows-x86_64|windows-i686..." >&2; exit 2; }

sets=(test reproducible)
for target in "$@"; do
  [[ $target == deb ]] || sets+=("$target")
done
"$top/scripts/install-deps.sh" "${sets[@]}"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
git clone -q --no-hardlinks "$top" "$scratch/source"
git -C "$scratch/source" checkout -q --detach "$(git -C "$top" rev-parse HEAD)"
# Another user reads the clone; its repository must be one git trusts.
chmod -R a+rX "$scratch"
echo "commit $(git -C "$scratch/source" log -1 --format='%h, %ci')"

# Every variation that this machine can make; one it cannot is named.
variations=(--vary=+all)
not_varied() {
  variations+=("--vary=-$1")
  echo "not varied: $1 ($2)"
}
if [[ $(id -u) -eq 0 ]]; then
  variations+=(--vary=user_group.available+=nobody:nogroup --vary=domain_host.use_sudo=1)
  # reprotest calls "sudo -h localhost", which sudo 1.9 refuses: -h names
  # a remote host. The local host is the default.
  mkdir "$scratch/bin"
  printf '#!/bin/sh\n[ "$1 $2" = "-h localhost" ] && shift 2\nexec %s "$@"\n' "$(command -v sudo)" \
    >"$scratch/bin/sudo"
  chmod a+rx "$scratch/bin/sudo"
  export PATH=$scratch/bin:$PATH
  unshare --uts true 2>/dev/null || not_varied domain_host "no UTS namespace"
  # The second build's locale, made where it is missing, so that the
  # programs of the build run in it.
  if ! locale -a 2>/dev/null | grep -qix 'et_EE.utf-\?8'; then
    localedef -i et_EE -f UTF-8 et_EE.UTF-8
  fi
else
  # A user of one's own would need sudo rules for it.
  not_varied user_group "not root"
  unshare -r --uts true 2>/dev/null || not_varied domain_host "no user namespace"
fi
if [[ ! -c /dev/fuse ]]; then
  not_varied fileordering "no /dev/fuse"
elif [[ $(id -u) -eq 0 ]] && ! sudo -u nobody test -w /dev/fuse; then
  # The other user runs the file-order variation's file system too, which
  # needs /dev/fuse open to all, as Debian makes it; where only root may
  # open it, a third build varies the user without the file order.
  variations+=(--vary=-user_group
    --extra-build=+user_group,user_group.available+=nobody:nogroup,-fileordering)
  echo "(experiment-2 runs as nobody:nogroup, without the file-order variation)"
elif [[ ! -w /dev/fuse ]]; then
  not_varied fileordering "/dev/fuse is not open to this user"
fi
store=${REPORT_DIR:-$scratch/store}
rm -rf "$store"
status=0
reprotest --verbosity=1 --min-cpus=2 "${variations[@]}" --store-dir="$store" -s "$scratch/source" \
  "bash scripts/build-packages.sh $*" 'out/*' -- null >"$scratch/reprotest.log" 2>&1 || status=$?
if ((status != 0)); then
  cat "$scratch/reprotest.log" >&2
  [[ -z ${REPORT_DIR:-} ]] || cp "$scratch/reprotest.log" "$store/reprotest.log"
  echo "check-reproducible: the builds differ, or one failed (reprotest status $status)" >&2
  exit 1
fi
# What each build varied, and the packages' sums.
grep -E '^INFO:reprotest:build "|variation: |^[0-9a-f]{64} ' "$scratch/reprotest.log" | sed 's/^INFO:[a-z.]*://'
[[ -z ${REPORT_DIR:-} ]] || cp "$scratch/reprotest.log" "$store/reprotest.log"
echo "check-reproducible: the builds gave the same bytes"

# And the time they record is the commit's (a zip's to the even second
# above, as DOS times count in twos).
commit_time=$(git -C "$scratch/source" log -1 --format=%ct)
for package in "$store"/control/source-root/out/*; do
  case $package in
  *.deb) recorded=$(dpkg-deb --fsys-tarfile "$package" | TZ=UTC0 tar -tv --full-time | awk '{ print $4 "T" $5 }') ;;
  *.zip) recorded=$(TZ=UTC0 zipinfo -T "$package" | awk '/^-/ { print $7 }' |
    sed -E 's/^(....)(..)(..)\.(..)(..)(..)$/\1-\2-\3T\4:\5:\6/') ;;
  esac
  slack=0
  [[ $package != *.zip ]] || slack=1
  for time in $(sort -u <<<"$recorded"); do
    seconds=$(date -u -d "${time}Z" +%s)
    ((seconds >= commit_time && seconds - commit_time <= slack)) ||
      { echo "${package##*/}: a file dated $time, not at the commit's time $(date -u -d "@$commit_time")" >&2; exit 1; }
  done
  echo "${package##*/}: every file dated $(date -u -d "@$commit_time" '+%F %T') UTC, the commit's time"
done
