#!/usr/bin/env bash
# Remakes tests/data/exports/ with the programs users export with:
# LibreOffice Calc (headless), Gnumeric's ssconvert, pandas, R and
# Python's csv module. Not run by CI, which installs none of them; the
# files it makes are committed. Needs: libreoffice-calc-nogui, gnumeric,
# python3-pandas, r-base-core (Debian).
#
#   bash scripts/make-export-fixtures.sh [OUTPUT_DIR]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/tests/data/exports}
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python=/usr/bin/python3 # Debian's, which has pandas

# A Calc profile whose locale setting ("Tools > Options > Language
# Settings > Languages > Locale setting") is LOCALE.
calc_profile() {
  local locale=$1 dir=$work/profile-$1
  if [ ! -d "$dir" ]; then
    mkdir -p "$dir/user"
    cat >"$dir/user/registrymodifications.xcu" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Setup/L10N"><prop oor:name="ooSetupSystemLocale" oor:op="fuse"><value>$locale</value></prop></item>
</oor:items>
EOF
  fi
  echo "$dir"
}

# A flat OpenDocument sheet from rows given one a line, cells split by
# "|": a number cell, "#N" a number cell with a thousands separator's
# format, "'TEXT" a text cell, nothing an empty cell.
make_sheet() {
  "$python" -c "$sheet_maker" "$1"
}
sheet_maker=$(cat <<'EOF'
import sys
rows = [line.rstrip("\n").split("|") for line in sys.stdin]
def cell(text):
    if text == "":
        return "<table:table-cell/>"
    if text.startswith("'"):
        return ('<table:table-cell office:value-type="string"><text:p>%s</text:p>'
                '</table:table-cell>' % text[1:])
    style = ""
    if text.startswith("#"):
        text, style = text[1:], ' table:style-name="grouped"'
    return '<table:table-cell office:value-type="float" office:value="%s"%s/>' % (text, style)
body = "".join("<table:table-row>%s</table:table-row>" % "".join(cell(c) for c in row)
               for row in rows)
open(sys.argv[1], "w").write(
    '<?xml version="1.0" encoding="UTF-8"?>\n'
    '<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
    'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
    'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
    'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
    'xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" '
    'office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">'
    '<office:automatic-styles><number:number-style style:name="N1"><number:number '
    'number:decimal-places="0" number:min-integer-digits="1" number:grouping="true"/>'
    '</number:number-style><style:style style:name="grouped" style:family="table-cell" '
    'style:data-style-name="N1"/></office:automatic-styles>'
    '<office:body><office:spreadsheet><table:table table:name="Sheet1">%s</table:table>'
    '</office:spreadsheet></office:body></office:document>\n' % body)
EOF
)

# calc NAME LOCALE FILTER_OPTIONS < rows: the sheet saved by Calc as
# "Text CSV" with those filter options (separator, text delimiter,
# character set, first line).
calc() {
  local name=$1 locale=$2 options=$3 sheet=$work/${1%.*}.fods
  make_sheet "$sheet"
  soffice -env:UserInstallation="file://$(calc_profile "$locale")" --headless \
    --convert-to "csv:Text - txt - csv (StarCalc):$options" --outdir "$work" "$sheet" >/dev/null 2>&1
  mv "$work/${1%.*}.csv" "$out/$name"
}

pairs='3|
2.5|2
-2|3
10|-1'

# Clean exports.
calc calc-en-US.csv en-US 44,34,76,1 <<<"$pairs"
calc calc-en-US-tab.txt en-US 9,34,76,1 <<<"$pairs"
calc calc-en-US-1252.csv en-US 44,34,1,1 <<<"$pairs"
calc calc-en-US-large.csv en-US 44,34,76,1 <<'EOF'
2|
1500|2
2000000|1
EOF
# With a cause the report names.
calc calc-de-DE-comma.csv de-DE 44,34,76,1 <<<"$pairs"
calc calc-pt-BR-comma.csv pt-BR 44,34,76,1 <<<"$pairs"
calc calc-de-DE-semicolon.csv de-DE 59,34,76,1 <<<"$pairs"
calc calc-en-US-thousands.csv en-US 44,34,76,1 <<'EOF'
2|
#1500|2
#2000000|1
EOF
calc calc-fr-FR-1252-thousands.csv fr-FR 59,34,1,1 <<'EOF'
2|
#1500|2
#2000000|1
EOF
calc calc-fr-FR-1252-thousands-tab.txt fr-FR 9,34,1,1 <<'EOF'
2|
#1500|2
#2000000|1
EOF
calc calc-fr-FR-1252-tab.txt fr-FR 9,34,1,1 <<'EOF'
2|
1500|2
2000000|1
EOF
calc calc-header-after-count.csv en-US 44,34,76,1 <<'EOF'
3|
'base|'exponent
2.5|2
-2|3
10|-1
EOF
# Read without a word today, for the checker: a decimal comma or a
# thousands separator unquoted, an empty base, more pairs than the count.
calc calc-de-DE-tab.txt de-DE 9,34,76,1 <<<"$pairs"
calc calc-de-DE-comma-unquoted.csv de-DE 44,,76,1 <<<"$pairs"
calc calc-en-US-thousands-unquoted.csv en-US 44,,76,1 <<'EOF'
2|
#1500|2
#2000000|1
EOF
calc calc-empty-base.csv en-US 44,34,76,1 <<'EOF'
3|
2.5|2
|3
10|-1
EOF
calc calc-pairs-beyond-count.csv en-US 44,34,76,1 <<'EOF'
2|
2.5|2
-2|3
10|-1
EOF

# Gnumeric: Calc's CSV read and written again, with the default export
# settings.
ssconvert "$out/calc-en-US.csv" "$out/gnumeric.csv" >/dev/null 2>&1
ssconvert "$out/calc-header-after-count.csv" "$out/gnumeric-header-after-count.csv" >/dev/null 2>&1

# pandas: the count written first, then the table.
"$python" - "$out" <<'EOF'
import sys, pandas as pd
out = sys.argv[1]
df = pd.DataFrame({"base": [2.5, -2.0, 10.0], "exponent": [2, 3, -1]})
def export(name, frame=df, **options):
    with open(f"{out}/{name}", "w", newline="") as f:
        f.write(f"{len(frame)}\n")
        frame.to_csv(f, **options)
export("pandas-defaults.csv")
export("pandas-plain.csv", header=False, index=False)
export("pandas-tab.tsv", sep="\t", header=False, index=False)
export("pandas-decimal-comma.csv", decimal=",", header=False, index=False)
export("pandas-tab-decimal-comma.tsv", sep="\t", decimal=",", header=False, index=False)
export("pandas-index.csv", header=False)
whole = pd.DataFrame({"base": [2, -2, 10], "exponent": [2, 3, -1]})
export("pandas-index-whole-numbers.csv", whole, header=False)
short = pd.DataFrame({"base": [2.5, -2.0, 10.0],
                      "exponent": pd.array([2, 3, None], dtype="Int64")})
export("pandas-empty-last-exponent.csv", short, header=False, index=False)
EOF

# R: a table read without a header, so that its columns are V1 and V2,
# with the count in its first row.
Rscript --vanilla - "$out" <<'EOF'
out <- commandArgs(trailingOnly = TRUE)[1]
d <- read.table(text = "3\n2.5 2\n-2 3\n10 -1", header = FALSE, fill = TRUE)
write.csv(d, file.path(out, "r-write-csv.csv"))
write.csv(d, file.path(out, "r-write-csv-no-row-names.csv"), row.names = FALSE, na = "")
write.csv2(d, file.path(out, "r-write-csv2.csv"))
write.table(d, file.path(out, "r-write-table.txt"))
write.table(d, file.path(out, "r-write-table-no-header.txt"), col.names = FALSE)
write.table(d, file.path(out, "r-write-table-plain.txt"), row.names = FALSE,
            col.names = FALSE, na = "")
cat(paste(c("3", "2.5 2", "-2 3", "10 -1"), collapse = "\n"),
    file = file.path(out, "r-cat-no-final-line-end.txt"))
EOF

# Python's csv module: CR LF, its default line end. And a file that a
# Windows "copy /a" made, which ends its output with a Ctrl+Z (1A), with
# more lines appended after it.
"$python" - "$out" <<'EOF'
import csv, sys
out = sys.argv[1]
rows = [[3], [2.5, 2], [-2, 3], [10, -1]]
with open(f"{out}/python-csv-crlf.csv", "w", newline="") as f:
    csv.writer(f).writerows(rows)
with open(f"{out}/python-csv-ctrl-z.csv", "w", newline="") as f:
    writer = csv.writer(f)
    writer.writerows(rows[:2])
    f.write("\x1a")
    writer.writerows(rows[2:])
EOF
