#!/usr/bin/env bash
# The Wine prefix of the Windows tests. "start" makes it ready and leaves its
# server running, before any test that checks standard error: making a
# prefix prints on standard error, and Wine's services keep the standard
# streams of the program that starts them, which delays the end of a test's
# pipe by seconds. "stop" ends the server and the services. LOADER... is
# the command that runs the programs (the Wine loader and what it runs
# under), so that the prefix is made by it. A prefix holds over a gigabyte
# of copied DLLs and a CI run makes ten, so "stop" removes it; its log
# stays beside it.
# Usage: WINEPREFIX=DIR wine-prefix.sh start LOADER... | stop
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX must name the prefix}"
log="$WINEPREFIX.log"

case "${1:-}" in
start)
  mkdir -p "$WINEPREFIX"
  # No .NET or HTML engine: the tests need neither, and wineboot would ask
  # to download them.
  export WINEDLLOVERRIDES="mscoree=d;mshtml=d"
  # Ends on its own two minutes after the last program, should "stop" never
  # run.
  (($# >= 2)) || { echo "start needs the Wine loader" >&2; exit 2; }
  loader=("${@:2}")
  if ! (wineserver -p120 && "${loader[@]}" wineboot) </dev/null >"$log" 2>&1; then
    cat "$log" >&2
    # wineboot fails without a word on a full disk.
    echo "wine-prefix.sh: making $WINEPREFIX failed;" \
      "$(df -h --output=avail "$WINEPREFIX" | tail -n 1 | tr -d ' ') free there" >&2
    exit 1
  fi
  ;;
stop)
  # The server writes the registry as it ends: wait for it before removing.
  { wineserver -k && wineserver -w; } </dev/null >>"$log" 2>&1 || true
  rm -rf "$WINEPREFIX"
  ;;
*)
  echo "usage: WINEPREFIX=DIR $0 start LOADER... | stop" >&2
  exit 2
  ;;
esac
