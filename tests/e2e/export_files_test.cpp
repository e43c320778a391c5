// Inputs as Calc, Gnumeric, pandas, R and Python's csv module wrote them
// (tests/data/exports; its MANIFEST gives the command that made each). A
// clean export gives its records and no report. Any other gives the
// report's cause and help, and the file that following the help makes
// gives the right records: a help that led to a silent misread would
// fail there.
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

#include "program_files.h"
#include "program_run.h"

namespace {

using namespace testing_support;

// The expected reports below spell the input's name out, so they hold only while this is the same
// name.
constexpr const char *kInput = kPowersInput.name;
constexpr const char *kOutput = kPowersOutput.name;

// Reads the export in binary, so that its CR LF line ends and a Ctrl+Z reach the program as they
// are in the file; a text stream on Windows would change the first and may stop at the second.
std::string export_file(const std::string &name) {
  std::ifstream in(std::string(EXPORTS_DIR) + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // A file that did not open leaves the stream failed without being at its end. ASSERT_TRUE cannot
  // stand in a function that returns a value, so the failure is recorded and the caller goes on
  // with an empty input.
  EXPECT_TRUE(in.good() || in.eof()) << "cannot read " << name;
  return bytes.str();
}

// What a clean export's pairs give.
const std::string kPairs = "  6.25\n -8.\n  0.100000001\n";
// What the pairs with a base in the thousands give: 1500 to the power 2 is 2250000, the first
// record. In kPairs the first is 2.5 to the power 2, 6.25.
const std::string kLargePairs = "  2250000.\n  2000000.\n";

// Serves twice: as a parameter of CleanExportTest, and as the repaired file inside each
// ReportedExport.
struct CleanExport {
  const char *file;
  std::string records;
};

void PrintTo(const CleanExport &c, std::ostream *out) { *out << c.file; }

class CleanExportTest : public testing::TestWithParam<CleanExport> {};

// A plain function, so that both suites can call it; its failures count against the test that is
// running. It makes a ScratchDir of its own, so no output of an earlier run can pass for this
// one's.
void expect_clean(const CleanExport &c) {
  ScratchDir dir;
  dir.write(kInput, export_file(c.file));
  RunResult result = run_program(programs().powers, dir.path());
  EXPECT_EQ(result.ending, Ending::Success) << result.describe();
  // Success is not enough: a report on an input that was read correctly would be a false alarm.
  EXPECT_EQ(result.standard_error, "");
  EXPECT_EQ(dir.read(kOutput), records(c.records));
}

TEST_P(CleanExportTest, GivesItsRecordsAndNoReport) { expect_clean(GetParam()); }

// Every file that a ReportedExport below names as its fixed one is listed here too. When such a
// file goes wrong, its own test fails beside the reported one, which tells a broken export from a
// wrong help.
INSTANTIATE_TEST_SUITE_P(
    Exports, CleanExportTest,
    testing::Values(
        // "3," first: Calc and Gnumeric write the count's row with its
        // empty second cell.
        CleanExport{"calc-en-US.csv", kPairs}, CleanExport{"calc-en-US-tab.txt", kPairs},
        CleanExport{"calc-en-US-1252.csv", kPairs},
        CleanExport{"calc-en-US-large.csv", kLargePairs},
        CleanExport{"calc-fr-FR-1252-tab.txt", kLargePairs}, CleanExport{"gnumeric.csv", kPairs},
        CleanExport{"pandas-plain.csv", kPairs}, CleanExport{"pandas-tab.tsv", kPairs},
        // "3 NA" first: what follows the count on its line is not read.
        CleanExport{"r-write-table-plain.txt", kPairs},
        CleanExport{"r-cat-no-final-line-end.txt", kPairs},
        CleanExport{"python-csv-crlf.csv", kPairs}));

// The warning at the end guards against a silent misread. With its quotes dropped, "2,5",2 becomes
// 2,5,2: the READ would take base 2 and exponent 5 and give 32 where 6.25 is right, with no
// report.
const std::string kPointAndNoGroups =
    "help: give the numbers a point as the decimal mark and no thousands separator (in the "
    "cells' number format, or by setting the sheet's or the system's language to one that "
    "writes a point), and only then save without quotes: dropping the quotes alone splits the "
    "number at its comma into two values\n";
// Joined from kPointAndNoGroups as the program starts. Objects of one source file are initialized
// in the order of their definitions, so this one must stay below it; kRowName depends on
// kWithoutRowNames in the same way.
const std::string kDecimalComma =
    "note: the quotes hold a number with a decimal comma (2,5 for 2.5), which a spreadsheet set "
    "to a decimal comma puts in quotes where commas separate the cells\n" +
    kPointAndNoGroups;
// The same words as kSemicolon in editor_files_test.cpp; a change to the report's wording has to
// be made in both.
const std::string kSemicolon =
    "note: a semicolon (;) does not separate values here: a spreadsheet set to a decimal comma "
    "writes one between cells\n"
    "help: use a point as the decimal mark and blanks or commas between values\n";
// Differs from kHeaderRow in the first cell, which is empty here, either with nothing before the
// comma or as a bare pair of quotes. The help therefore has the column of row numbers go too: with
// the header alone deleted, each row number would be read as a base.
const std::string kHeaderOverIndex =
    "note: the line holds words where numbers are due after an empty first cell, as a header "
    "row of column names over a column of row numbers does\n"
    "help: delete the header row and the column of row numbers, or save without both (pandas: "
    "to_csv(index=False, header=False); R: write.table(row.names = FALSE, col.names = FALSE))\n";
// Kept apart from its notes because two of them end in it: the one for a quoted row name, and the
// one for a line of three values.
const std::string kWithoutRowNames =
    "help: save the file without the index or row names (pandas: index=False; R: row.names = "
    "FALSE), so that each line begins with its first number\n";
// The quotes on the first cell alone are what marks a row name: in "1" 3 NA the cells after it are
// bare.
const std::string kRowName =
    "note: the line's first cell is in quotes and the numbers after it are not, as R writes "
    "the row names before the cells of each row\n" +
    kWithoutRowNames;

// An export that the program must refuse, paired with the one that its help leads to.
struct ReportedExport {
  const char *file;
  std::string lines; // after the "lately" line; the input named bare
  // Made by the same program with the help followed, and clean.
  CleanExport fixed;
  // Left empty by the cases whose report is the same on each platform; the test then uses lines
  // everywhere.
  std::string on_windows = {}; // where a Ctrl+Z ends the input, if not lines
};

void PrintTo(const ReportedExport &c, std::ostream *out) { *out << c.file; }

class ReportedExportTest : public testing::TestWithParam<ReportedExport> {};

// Two runs: the first checks the report on the export as it was saved, the second that the file
// made by following its help gives the right records. Both must hold, since a help may read well
// and still lead to wrong numbers.
TEST_P(ReportedExportTest, NamesTheCauseAndAHelpThatLeadsToTheRightRecords) {
  const ReportedExport &c = GetParam();
  ScratchDir dir;
  dir.write(kInput, export_file(c.file));
  RunResult result = run_program(programs().powers, dir.path());
  EXPECT_EQ(result.ending, Ending::Abnormal) << result.describe();
  // Both branches are const strings inside c, so the reference binds to one of them without a copy
  // and stays good for as long as the parameter does.
  const std::string &lines =
      input_ends_at_ctrl_z() && !c.on_windows.empty() ? c.on_windows : c.lines;
  EXPECT_EQ(after_the_lately_line(result.standard_error), located_in(dir.path(), lines));
  // Called even when a check above has failed, since those are EXPECTs: one run of the test shows
  // both a wrong report and a wrong remedy.
  expect_clean(c.fixed);
}

// The place follows from what separates values. In "2,5",2 the comma inside the quotes still
// separates, so item 1 is a quote and 2. In ,base,exponent the empty cell counts as item 1, so
// item 2 fails, at column 2. In 0,2.5,2 the row number passes as the base and 2.5 fails as the
// exponent. The line of r-write-csv2.csv has semicolons and no commas, so all of it is one value.
// After "10.0," no exponent follows, so READ 4 ends with 1 item.
INSTANTIATE_TEST_SUITE_P(
    Exports, ReportedExportTest,
    testing::Values(
        ReportedExport{"calc-de-DE-comma.csv",
                       "PotenciasEntrada.txt:2:1: read 2, item 1: \"\\\"2\" is not a number\n" +
                           shown(2, "\"2,5\",2", 0) + kDecimalComma,
                       {"calc-en-US.csv", kPairs}},
        ReportedExport{"calc-pt-BR-comma.csv",
                       "PotenciasEntrada.txt:2:1: read 2, item 1: \"\\\"2\" is not a number\n" +
                           shown(2, "\"2,5\",2", 0) + kDecimalComma,
                       {"calc-en-US.csv", kPairs}},
        ReportedExport{"pandas-decimal-comma.csv",
                       "PotenciasEntrada.txt:2:1: read 2, item 1: \"\\\"2\" is not a number\n" +
                           shown(2, "\"2,5\",2", 0) + kDecimalComma,
                       {"pandas-plain.csv", kPairs}},
        // One comma before three digits may be either mark.
        ReportedExport{"calc-en-US-thousands.csv",
                       "PotenciasEntrada.txt:2:1: read 2, item 1: \"\\\"1\" is not a number\n" +
                           shown(2, "\"1,500\",2", 0) +
                           "note: the quotes hold a number with a comma before three digits, a "
                           "thousands separator (1,500 for 1500) or a decimal comma (1,500 for "
                           "1.5), which a spreadsheet puts in quotes where commas separate the "
                           "cells\n" +
                           kPointAndNoGroups,
                       {"calc-en-US-large.csv", kLargePairs}},
        ReportedExport{"calc-de-DE-semicolon.csv",
                       "PotenciasEntrada.txt:1:1: read 1, item 1: \"3;\" is not a number\n" +
                           shown(1, "3;", 0) + kSemicolon,
                       {"calc-en-US.csv", kPairs}},
        ReportedExport{"calc-fr-FR-1252-thousands-tab.txt",
                       "PotenciasEntrada.txt:2:1: read 2, item 1: \"1\\xA0500\" is not a "
                       "number\n" +
                           shown(2, "1\\xA0500   2", 0) +
                           "note: the value holds a no-break space, the byte A0 alone, which a "
                           "spreadsheet saving in Windows-1252 (\"ANSI\") may write between "
                           "groups of digits\n"
                           "help: save the numbers without a thousands separator\n",
                       {"calc-fr-FR-1252-tab.txt", kLargePairs}},
        ReportedExport{"calc-header-after-count.csv",
                       "PotenciasEntrada.txt:2:1: read 2, item 1: \"\\\"base\\\"\" is not a "
                       "number\n" +
                           shown(2, "\"base\",\"exponent\"", 0) + kHeaderRow,
                       {"calc-en-US.csv", kPairs}},
        ReportedExport{"gnumeric-header-after-count.csv",
                       "PotenciasEntrada.txt:2:1: read 2, item 1: \"base\" is not a number\n" +
                           shown(2, "base,exponent", 0) + kHeaderRow,
                       {"gnumeric.csv", kPairs}},
        ReportedExport{"pandas-defaults.csv",
                       "PotenciasEntrada.txt:2:2: read 2, item 2: \"base\" is not a number\n" +
                           shown(2, ",base,exponent", 1) + kHeaderOverIndex,
                       {"pandas-plain.csv", kPairs}},
        ReportedExport{"r-write-csv.csv",
                       "PotenciasEntrada.txt:1:1: read 1, item 1: \"\\\"\\\"\" is not a "
                       "number\n" +
                           shown(1, "\"\",\"V1\",\"V2\"", 0) + kHeaderOverIndex,
                       {"r-write-table-plain.txt", kPairs}},
        // A header named first, whatever else its line shows.
        ReportedExport{"r-write-csv2.csv",
                       "PotenciasEntrada.txt:1:1: read 1, item 1: "
                       "\"\\\"\\\";\\\"V1\\\";\\\"V2\\\"\" is not a number\n" +
                           shown(1, "\"\";\"V1\";\"V2\"", 0) + kHeaderOverIndex + kSemicolon,
                       {"r-write-table-plain.txt", kPairs}},
        ReportedExport{"r-write-csv-no-row-names.csv",
                       "PotenciasEntrada.txt:1:1: read 1, item 1: \"\\\"V1\\\"\" is not a "
                       "number\n" +
                           shown(1, "\"V1\",\"V2\"", 0) + kHeaderRow,
                       {"calc-en-US.csv", kPairs}},
        // Its header has no cell over the row names: deleting it leaves
        // them, which are named next.
        ReportedExport{"r-write-table.txt",
                       "PotenciasEntrada.txt:1:1: read 1, item 1: \"\\\"V1\\\"\" is not a "
                       "number\n" +
                           shown(1, "\"V1\" \"V2\"", 0) + kHeaderRow,
                       {"r-write-table-plain.txt", kPairs}},
        ReportedExport{"r-write-table-no-header.txt",
                       "PotenciasEntrada.txt:1:1: read 1, item 1: \"\\\"1\\\"\" is not a "
                       "number\n" +
                           shown(1, "\"1\" 3 NA", 0) + kRowName,
                       {"r-write-table-plain.txt", kPairs}},
        // Its first base read as an exponent.
        ReportedExport{"pandas-index.csv",
                       "PotenciasEntrada.txt:2:3: read 2, item 2: \"2.5\" is not an integer: it "
                       "has a decimal point or an exponent letter\n" +
                           shown(2, "0,2.5,2", 2) +
                           "note: the line holds three values, the first an unsigned integer, as "
                           "a line does where an index column or row names, which pandas and R "
                           "write by default, put a row number before its cells\n" +
                           kWithoutRowNames,
                       {"pandas-plain.csv", kPairs}},
        ReportedExport{"pandas-empty-last-exponent.csv",
                       "PotenciasEntrada.txt:4: read 4 met the end of the input after 1 item\n" +
                           short_line_note(4, 4, 1, "10.0,"),
                       {"pandas-plain.csv", kPairs}},
        // Copied with "copy /a" and appended to: the Ctrl+Z ends the input
        // on Windows, and is a byte of a value elsewhere.
        ReportedExport{"python-csv-ctrl-z.csv",
                       "PotenciasEntrada.txt:3:1: read 3, item 1: \"\\x1A-2\" is not a number\n" +
                           shown(3, "\\x1A-2,3", 0) + kCtrlZInTheValue,
                       {"python-csv-crlf.csv", kPairs},
                       "PotenciasEntrada.txt:2: read 3 met the end of the input after 0 items; "
                       "it began at the end, after line 2\n" +
                           ctrl_z_ends_the_input(3, 1)}));

} // namespace
