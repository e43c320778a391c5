#!/usr/bin/env bash
# Runs what the README shows, so that a renamed script, a moved command or
# a changed record fails the suite.
# Usage: check-readme.sh sessions README WORK_DIR PROGRAM_DIR...
#          each ```console block, in a fresh directory with the programs on
#          PATH: the lines after a "$ " command are its output, standard
#          error included, and must be what it prints; the directory it
#          runs in reads as the README's, /home/ana/tables.
#        check-readme.sh commands README SOURCE_DIR WORK_DIR
#          each line of each ```sh block, in order, in a scratch copy of the
#          source tree; a line that runs this suite is not run, but the
#          files it names must exist. A line that needs root installs into,
#          or removes from, a scratch root instead of /: cmake --install
#          under DESTDIR, apt-get as dpkg --root; each install must put the
#          programs there, and at the end the uninstalls must have removed
#          all that the installs put there and nothing else. What
#          run-example.sh says to run must run the example. Then every
#          repository path that the README and docs/ name in code or in a
#          link must exist.
set -euo pipefail
mode=$1
readme=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")

# Writes block N of the given kind to DIR/KIND-N, one file a block.
extract_blocks() {
  local kind=$1 dir=$2
  awk -v kind="$kind" -v dir="$dir" '
    inside && /^```$/ { inside = 0; close(file); next }
    inside { print > file; next }
    $0 == "```" kind { inside = 1; file = sprintf("%s/%s-%02d", dir, kind, ++count) }
  ' "$readme"
}

fail() {
  echo "check-readme: $*" >&2
  exit 1
}

sessions() {
  local work=$1
  shift
  local program_path="" dir
  for dir in "$@"; do
    program_path+=$(cd "$dir" && pwd):
  done
  rm -rf "$work" && mkdir -p "$work/blocks"
  extract_blocks console "$work/blocks"
  local status=0 block
  for block in "$work"/blocks/console-*; do
    [[ -e $block ]] || fail "no console block in $readme"
    local dir=$work/run-${block##*-}
    mkdir "$dir"
    # The transcript as a terminal shows it: a shell's notice of a program
    # that aborted is "Aborted".
    (cd "$dir" && ulimit -c 0 && PATH=$program_path$PATH LC_ALL=C run_transcript "$block") |
      sed -E -e 's/^.*: line [0-9]+: +[0-9]+ Aborted.*$/Aborted/' \
        -e "s|$(cd "$dir" && pwd -P)/|/home/ana/tables/|g" >"$dir.out"
    if ! diff -u --label "README, ${block##*/}" --label "what it prints" "$block" "$dir.out"; then
      status=1
    fi
  done
  return "$status"
}

# Prints each command of the transcript, then what it prints.
run_transcript() {
  local line last=0
  # $? in a command is the status of the one before it.
  restore_status() { return "$1"; }
  set +e
  while IFS= read -r line; do
    [[ $line == '$ '* ]] || continue
    printf '%s\n' "$line"
    restore_status "$last"
    eval "${line#\$ }" </dev/null 2>&1
    last=$?
  done <"$1"
}

commands() {
  local source=$1 work=$2
  local copy=$work/copy
  rm -rf "$work" && mkdir -p "$work/blocks" "$copy"
  extract_blocks sh "$work/blocks"
  # The files a fresh clone has, and new ones not yet committed; no build
  # trees. Git lists them only in a checkout of these sources, not in a
  # copy that lies in some other repository's folder.
  if [[ $(git -C "$source" rev-parse --show-toplevel 2>/dev/null) == "$(cd "$source" && pwd -P)" ]]; then
    (cd "$source" && git ls-files -z --cached --others --exclude-standard |
      while IFS= read -r -d '' file; do
        # A file deleted but not yet committed is not in the copy.
        [[ -e $file || -L $file ]] && printf '%s\0' "$file"
      done | xargs -0 -r cp -P --parents -t "$copy")
  else
    (cd "$source" && tar --exclude='./build*' -cf - .) | tar -xf - -C "$copy"
  fi
  [[ -f $copy/README.md ]] || fail "no copy of the source tree in $copy"

  # The scratch root: a package database and the folders of a Debian
  # system's /usr/local, and a file of someone else's that must stay.
  root=$work/root
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/usr/local/bin" \
    "$root/usr/local/share/man"
  touch "$root/var/lib/dpkg/status"
  echo "not ours" >"$root/usr/local/bin/other-program"
  find "$root" | sort >"$work/root-before"

  local block line count=0
  for block in "$work"/blocks/sh-*; do
    [[ -e $block ]] || fail "no sh block in $readme"
    while IFS= read -r line; do
      [[ -n $line ]] || continue
      count=$((count + 1))
      if [[ $line == "bash scripts/run-tests.sh" ]]; then
        # The suite that runs this test.
        echo "not run: $line"
        names_exist "$copy" "$line" || fail "$line: names a file that is not there"
        continue
      fi
      local command=$line
      if [[ $line == sudo* ]]; then
        command=$(in_scratch_root "${line#sudo }") || fail "$line: no way to run it in a scratch root"
        echo "run, in the scratch root: $line"
      else
        echo "run: $line"
      fi
      (cd "$copy" && bash -euo pipefail -c "$command") >"$work/command-$count.log" 2>&1 ||
        { cat "$work/command-$count.log" >&2; fail "$line: failed"; }
      case $line in
      "sudo cmake --install "*) installed "$root/usr/local/bin/powers" "$line" ;;
      "sudo apt-get install "*) installed "$root/usr/bin/powers" "$line" ;;
      "bash scripts/run-example.sh") runs_as_told "$work/command-$count.log" "$work/example" ;;
      esac
    done <"$block"
  done
  # Nothing of what was there may go, and nothing the installs put there
  # may stay, but for the empty folders of the prefix that they made for
  # others too; the package database is dpkg's.
  find "$root" -path "$root/var/lib/dpkg" -prune -o -print | sort >"$work/root-after"
  grep -v "^$root/var/lib/dpkg" "$work/root-before" >"$work/root-before-files"
  local changes
  changes=$(diff "$work/root-before-files" "$work/root-after" |
    grep -vxE "> $root/usr/local/share/(man/man1|doc)" | grep -E '^[<>]' || true)
  [[ -z $changes ]] ||
    fail "the uninstalls do not remove exactly what the installs put there (< gone, > left):"$'\n'"$changes"
  paths_exist "$copy"
}

# The command for a line that needs root (without its sudo), working in the
# scratch root $root instead of /.
in_scratch_root() {
  local command=$1 quoted_root
  quoted_root=$(printf '%q' "$root")
  case $command in
  "cmake --install "*) echo "DESTDIR=$quoted_root $command" ;;
  # The list of files on its input names them under /.
  "xargs "*" < "*) echo "sed 's|^/|$quoted_root/|' ${command##* < } | ${command% < *}" ;;
  "rmdir /"*) echo "rmdir $quoted_root${command#rmdir }" ;;
  # The scratch root's package database has no libc; the host's is used.
  "apt-get install ./"*)
    echo "dpkg --root=$quoted_root --force-depends --force-script-chrootless -i ${command#apt-get install }" ;;
  "apt-get remove "*) echo "dpkg --root=$quoted_root --force-script-chrootless -r ${command#apt-get remove }" ;;
  *) return 1 ;;
  esac
}

installed() {
  [[ -x $1 ]] || fail "$2: did not install ${1#"$root"}"
}

# The PATH line that run-example.sh prints makes powers and factorials
# runnable by name: in a fresh directory they make the example's files.
runs_as_told() {
  local log=$1 dir=$2 export_line
  export_line=$(grep -E '^ +export PATH=' "$log") || fail "run-example.sh does not say how to run the programs"
  mkdir -p "$dir"
  cp "$copy/examples/PotenciasEntrada.txt" "$dir/"
  (cd "$dir" && eval "$export_line" && powers && factorials) ||
    fail "what run-example.sh says to run does not run: $export_line"
  cmp "$dir/PotenciasSaida.txt" "$copy/examples/PotenciasSaida.txt"
  cmp "$dir/Fatorial.txt" "$copy/examples/Fatorial.txt"
}

# Every relative path among the words of a command exists.
names_exist() {
  local copy=$1 word status=0
  for word in $2; do
    word=${word#(}
    word=${word%)}
    word=${word#./}
    [[ $word == */* && $word != /* && $word != -* ]] || continue
    [[ -e $copy/$word ]] || { echo "missing: $word" >&2; status=1; }
  done
  return "$status"
}

# Every path under the repository's own folders that the README and docs/
# name in backquotes exists, and every file they link to.
paths_exist() {
  local copy=$1 status=0 document path
  for document in "$copy/README.md" "$copy"/docs/*.md; do
    [[ -e $document ]] || continue
    while IFS= read -r path; do
      [[ -e $copy/${path%/} ]] ||
        { echo "${document#"$copy/"} names $path, which is not there" >&2; status=1; }
    # A whole code span; not a pattern such as "toolchain-*.cmake".
    done < <(grep -oE '`(docs|scripts|man|examples|tests|bench|fuzz|cmake|runtime|powers|factorials)/[A-Za-z0-9_./-]*`' "$document" |
      tr -d '`' | sort -u)
    while IFS= read -r path; do
      [[ -e $(dirname "$document")/$path ]] ||
        { echo "${document#"$copy/"} links to $path, which is not there" >&2; status=1; }
    done < <(grep -oE '\]\([^):#]+[)#]' "$document" | sed -E 's/^]\(//; s/.$//' | sort -u)
  done
  return "$status"
}

case $mode in
sessions) sessions "$3" "${@:4}" ;;
commands) commands "$3" "$4" ;;
*) fail "unknown mode $mode" ;;
esac
