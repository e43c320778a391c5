#!/bin/sh
# Checks manual pages with both formatters.
#
# Usage: check-pages.sh PAGE...
#
# Every page goes through "mandoc -Tlint -W warning" and through
# "man --warnings -l" (groff), as it is and as the Windows archive renders
# it, with the number register "windows" set to 1. Any message from either
# is printed and makes the script fail with status 1. Status 2: bad usage or an unreadable page.
# Status 77 (a skipped test for CTest): mandoc or man is not installed.

if [ "$#" -eq 0 ]; then
    echo "usage: $0 PAGE..." >&2
    exit 2
fi

for tool in mandoc man; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$0: $tool not found; install mandoc and man-db" >&2
        exit 77
    fi
done

# Fixed width, locale and pager, so that groff's line-breaking warnings do
# not depend on the terminal that runs the check.
LC_ALL=C.UTF-8
MANWIDTH=80
MANPAGER=cat
PAGER=cat
export LC_ALL MANWIDTH MANPAGER PAGER

scratch=$(mktemp -d) || exit 2
trap 'rm -rf "$scratch"' EXIT

status=0
# check PAGE NAME: NAME is what the messages call the page.
check() {
    if out=$(mandoc -Tlint -W warning "$1" 2>&1) && [ -z "$out" ]; then
        :
    else
        echo "$2: mandoc reports:" >&2
        printf '%s\n' "$out" >&2
        status=1
    fi

    # man writes the page on standard output and groff's warnings on
    # standard error; keep only the latter.
    if out=$(man --warnings -l "$1" 2>&1 >/dev/null) && [ -z "$out" ]; then
        :
    else
        echo "$2: man --warnings reports:" >&2
        printf '%s\n' "$out" >&2
        status=1
    fi
}

for page in "$@"; do
    if [ ! -f "$page" ] || [ ! -r "$page" ]; then
        echo "$page: not a readable file" >&2
        exit 2
    fi
    check "$page" "$page"
    windows_page=$scratch/$(basename "$page")
    { echo '.nr windows 1'; cat "$page"; } >"$windows_page"
    check "$windows_page" "$page (for Windows)"
done

if [ "$status" -eq 0 ]; then
    echo "$# page(s) checked: no warnings"
fi
exit "$status"
