// powers-check on the files that spreadsheets and scripts export, and on
// the forms they do not write: each finding at its line, silence for a
// clean file, and the same reading as powers' own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "program_files.h"
#include "program_run.h"

namespace {

using testing_support::Ending;
using testing_support::kPowersInput;
using testing_support::kPowersOutput;
using testing_support::Platform;
using testing_support::programs;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::ScratchDir;

// Binary mode keeps CR LF pairs and a Ctrl+Z as they are in the file, which several cases depend
// on. A path that cannot be opened gives an empty string rather than an error, so the test then
// runs on an empty input and its expectations must catch it.
std::string file_text(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Its standard output as lines end on Linux: a Windows console program's
// end in CR LF.
RunResult run_checker(const ScratchDir &dir, std::vector<std::string> arguments = {},
                      std::string standard_input = {}) {
  RunOptions options;
  options.arguments = std::move(arguments);
  options.standard_input = std::move(standard_input);
  RunResult result = testing_support::run_program(programs().powers_check, dir.path(), options);
  // Only the CR of each CR LF pair goes, so a lone CR stays. The search starts over after each
  // erasure, and so a CR CR LF also shrinks to one LF. The status and the ending are left as the
  // run gave them.
  if (programs().platform == Platform::Windows) {
    for (std::string *text : {&result.standard_output, &result.standard_error})
      for (std::size_t at; (at = text->find("\r\n")) != std::string::npos;)
        text->erase(at, 1);
  }
  return result;
}

// A run that a signal ended gives -1, which matches none of the expected statuses 0, 1 and 2, so a
// crash cannot pass for a finding.
int exit_status(const RunResult &result) {
  return WIFEXITED(result.status) ? WEXITSTATUS(result.status) : -1;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The end of the digits that begin at from, or from where there are none.
std::size_t digits_end(std::string_view text, std::size_t from) {
  // Returning from itself when no digit is there lets callers see "no number" by comparing the
  // result with the position they passed in. A from at or past the end comes back unchanged.
  while (from < text.size() && is_digit(text[from]))
    ++from;
  return from;
}

// A place and what follows it, ":LINE:COLUMN: rest" (one number or more):
// the place with its blank, and the rest.
struct Placed {
  // Both views point into the text that was split, so they hold only as long as that string lives
  // unchanged. The loops below use them before the next getline overwrites the line.
  std::string_view place;
  std::string_view rest;
};

// Takes the run of colons and digits at the start, then asks that a colon opens and closes it and
// a blank follows. For ":2:9: warning: x" the run is 5 long, the place is ":2:9: " and the rest
// "warning: x". ":2:" is the shortest place with a number, hence the 3.
std::optional<Placed> split_place(std::string_view text) {
  std::size_t end = 0;
  while (end < text.size() && (text[end] == ':' || is_digit(text[end])))
    ++end;
  // The order of these tests matters: the length test keeps text[0] and text[end - 1] within an
  // empty text, and the test against size() comes before text[end] is read.
  if (end < 3 || text[0] != ':' || text[end - 1] != ':' || end == text.size() || text[end] != ' ')
    return std::nullopt;
  return Placed{text.substr(0, end + 1), text.substr(end + 1)};
}

// The place and the rest of a line that begins with the input's name.
std::optional<Placed> after_input_name(std::string_view line) {
  // A line about a file of another name gives nothing, and so do source lines, carets and unplaced
  // notes. Tests that pass a different file name must therefore look at the output directly.
  if (!line.starts_with(kPowersInput.name))
    return std::nullopt;
  return split_place(line.substr(std::string_view(kPowersInput.name).size()));
}

// "read R" or "read R, item K" at the start of text: its length, or 0.
std::size_t read_and_item_length(std::string_view text) {
  // For "read 2, item 1: ..." the first number ends at 6, the item's number at 14, and 14 is
  // returned. For "read 4 met ..." it is 6.
  constexpr std::string_view read = "read ", item = ", item ";
  if (!text.starts_with(read))
    return 0;
  std::size_t end = digits_end(text, read.size());
  // No digit after "read " means that this is other prose, and 0 tells the caller to keep the
  // whole message.
  if (end == read.size())
    return 0;
  if (text.substr(end).starts_with(item)) {
    // The item counts only if a digit follows it; otherwise the length stays at the end of the
    // READ's number.
    const std::size_t item_end = digits_end(text, end + item.size());
    if (item_end > end + item.size())
      end = item_end;
  }
  return end;
}

// The first line of each finding, the input's name left out; of an error
// only its place and its READ and item, which the report's own tests pin.
std::vector<std::string> finding_lines(const std::string &output) {
  constexpr std::string_view warning = "warning: ", error = "error: ";
  std::vector<std::string> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    const std::optional<Placed> placed = after_input_name(line);
    // Placed notes, such as the one at the second line of a split pair, have a place too, but
    // begin with neither word and are passed over.
    if (!placed || !(placed->rest.starts_with(warning) || placed->rest.starts_with(error)))
      continue;
    // Drops the colon that joined the place to the file name and keeps the blank at the end:
    // ":2:9: " becomes "2:9: ", ready for the message.
    std::string found(placed->place.substr(1));
    const std::string_view message = placed->rest;
    // The head is measured after "error: ", so that length is added back when the message is cut.
    // Warnings get 0 and are kept whole, which makes the tables below pin their full wording.
    const std::size_t head =
        message.starts_with(error) ? read_and_item_length(message.substr(error.size())) : 0;
    found += head != 0 ? message.substr(0, error.size() + head) : message;
    lines.push_back(found);
  }
  return lines;
}

// A skip in SetUp keeps the test's body from running. The parameterised suites below do not derive
// from this fixture, so each of their tests repeats the check itself.
class CheckerTest : public testing::Test {
protected:
  void SetUp() override {
    if (programs().powers_check.empty())
      GTEST_SKIP() << "no --powers-check given";
  }
};

struct ExportCase {
  const char *file; // in tests/data/exports
  // 1 where there are warnings alone, 2 as soon as one finding is an error. It is not consulted
  // when no finding is expected: the test then asks for 0.
  int status;
  // The complete list in the order of the output, each in the form that finding_lines gives; an
  // extra, missing or reordered finding fails the case.
  std::vector<std::string> findings;
  // Where Windows reads the file otherwise (a Ctrl+Z ends its input).
  std::vector<std::string> windows_findings = {};
};

// GoogleTest finds this by argument-dependent lookup and names the case by its file; without it, a
// failure would show the struct as raw bytes.
void PrintTo(const ExportCase &c, std::ostream *out) { *out << c.file; }

class CheckerExportTest : public testing::TestWithParam<ExportCase> {};

TEST_P(CheckerExportTest, NamesEachFindingAtItsLineOrSaysNothing) {
  if (programs().powers_check.empty())
    GTEST_SKIP() << "no --powers-check given";
  const ExportCase &c = GetParam();
  ScratchDir dir;
  // The export is stored under the name that the checker opens when it is given no argument, so
  // the file's own name never shows in the findings.
  dir.write(kPowersInput.name, file_text(std::filesystem::path(EXPORTS_DIR) / c.file));
  const RunResult result = run_checker(dir);
  // An empty windows_findings means that Windows is to find the same as elsewhere, not that it is
  // to find nothing.
  const bool windows = programs().platform == Platform::Windows && !c.windows_findings.empty();
  const std::vector<std::string> &expected = windows ? c.windows_findings : c.findings;
  EXPECT_EQ(finding_lines(result.standard_output), expected) << result.standard_output;
  EXPECT_EQ(exit_status(result), expected.empty() ? 0 : c.status) << result.describe();
  // An empty list of findings shows only that no line was recognised as one. For a clean file,
  // stray notes or help lines must be ruled out as well.
  if (expected.empty()) {
    EXPECT_EQ(result.standard_output, "");
  }
  EXPECT_EQ(result.standard_error, "");
}

// The places show how a line was cut up. A thousands-separated line such as "2,000,000,1" gives
// the base "2" and the exponent "000", and the dropped rest "000,1" starts at column 7. A place
// with one number, as in "4: error: read 4", has a line but no column: the read met the end of the
// input.
INSTANTIATE_TEST_SUITE_P(
    Exports, CheckerExportTest,
    testing::Values(
        // Clean: Calc's "3," first line, tabs, Windows-1252, CR LF, no last
        // line end.
        ExportCase{"calc-en-US.csv", 0, {}}, ExportCase{"calc-en-US-tab.txt", 0, {}},
        ExportCase{"calc-en-US-1252.csv", 0, {}}, ExportCase{"gnumeric.csv", 0, {}},
        ExportCase{"pandas-plain.csv", 0, {}}, ExportCase{"pandas-tab.tsv", 0, {}},
        ExportCase{"r-write-table-plain.txt", 0, {}},
        ExportCase{"r-cat-no-final-line-end.txt", 0, {}}, ExportCase{"python-csv-crlf.csv", 0, {}},
        // Read without a word, and wrong.
        ExportCase{"calc-de-DE-tab.txt",
                   1,
                   {"2:9: warning: read 2 takes the base \"2\" and the exponent \"5\", and drops "
                    "the rest of its line, \"2\""}},
        ExportCase{"calc-de-DE-comma-unquoted.csv",
                   1,
                   {"2:5: warning: read 2 takes the base \"2\" and the exponent \"5\", and drops "
                    "the rest of its line, \"2\""}},
        ExportCase{"pandas-tab-decimal-comma.tsv",
                   1,
                   {"2:9: warning: read 2 takes the base \"2\" and the exponent \"5\", and drops "
                    "the rest of its line, \"2\"",
                    "3:9: warning: read 3 takes the base \"-2\" and the exponent \"0\", and drops "
                    "the rest of its line, \"3\"",
                    "4:9: warning: read 4 takes the base \"10\" and the exponent \"0\", and drops "
                    "the rest of its line, \"-1\""}},
        ExportCase{"calc-en-US-thousands-unquoted.csv",
                   1,
                   {"2:7: warning: read 2 takes the base \"1\" and the exponent \"500\", and drops "
                    "the rest of its line, \"2\"",
                    "3:7: warning: read 3 takes the base \"2\" and the exponent \"000\", and drops "
                    "the rest of its line, \"000,1\""}},
        ExportCase{"calc-empty-base.csv",
                   1,
                   {"3:1: warning: read 3, item 1: a null value (an empty cell) keeps the base at "
                    "2.5, the value the read before left"}},
        ExportCase{"calc-pairs-beyond-count.csv",
                   1,
                   {"4:1: warning: values go on after the count's 2 pairs: powers reads none of "
                    "them"}},
        // Refused by powers: its fault first, then the later ones.
        ExportCase{"calc-de-DE-comma.csv", 2, {"2:1: error: read 2, item 1"}},
        ExportCase{"calc-pt-BR-comma.csv", 2, {"2:1: error: read 2, item 1"}},
        ExportCase{"calc-de-DE-semicolon.csv",
                   2,
                   {"1:1: error: read 1, item 1", "2:3: error: read 2, item 2",
                    "3:1: error: read 3, item 1", "4:1: error: read 4, item 1"}},
        ExportCase{"calc-en-US-thousands.csv",
                   2,
                   {"2:1: error: read 2, item 1", "3:1: error: read 3, item 1"}},
        ExportCase{"calc-fr-FR-1252-thousands.csv",
                   2,
                   {"1:1: error: read 1, item 1", "2:1: error: read 2, item 1",
                    "3:1: error: read 3, item 1"}},
        ExportCase{"calc-header-after-count.csv", 2, {"2:1: error: read 2, item 1"}},
        ExportCase{"gnumeric-header-after-count.csv", 2, {"2:1: error: read 2, item 1"}},
        ExportCase{"pandas-defaults.csv",
                   2,
                   {"2:2: error: read 2, item 2", "3:3: error: read 3, item 2",
                    "4:3: error: read 4, item 2", "5:3: error: read 5, item 2"}},
        ExportCase{"pandas-index.csv",
                   2,
                   {"2:3: error: read 2, item 2", "3:3: error: read 3, item 2",
                    "4:3: error: read 4, item 2"}},
        ExportCase{"pandas-index-whole-numbers.csv",
                   1,
                   {"2:5: warning: read 2 takes the base \"0\" and the exponent \"2\", and drops "
                    "the rest of its line, \"2\"",
                    "3:6: warning: read 3 takes the base \"1\" and the exponent \"-2\", and drops "
                    "the rest of its line, \"3\"",
                    "4:6: warning: read 4 takes the base \"2\" and the exponent \"10\", and drops "
                    "the rest of its line, \"-1\""}},
        ExportCase{"pandas-decimal-comma.csv",
                   2,
                   {"2:1: error: read 2, item 1", "3:1: error: read 3, item 1",
                    "4:1: error: read 4, item 1"}},
        ExportCase{"pandas-empty-last-exponent.csv", 2, {"4: error: read 4"}},
        ExportCase{"r-write-csv.csv",
                   2,
                   {"1:1: error: read 1, item 1", "2:1: error: read 2, item 1",
                    "3:1: error: read 3, item 1", "4:1: error: read 4, item 1",
                    "5:1: error: read 5, item 1"}},
        ExportCase{"r-write-csv2.csv",
                   2,
                   {"1:1: error: read 1, item 1", "2:1: error: read 2, item 1",
                    "3:1: error: read 3, item 1", "4:1: error: read 4, item 1",
                    "5:1: error: read 5, item 1"}},
        ExportCase{"r-write-table.txt",
                   2,
                   {"1:1: error: read 1, item 1", "2:1: error: read 2, item 1",
                    "3:1: error: read 3, item 1", "4:1: error: read 4, item 1",
                    "5:1: error: read 5, item 1"}},
        // The READ of the count on, the pairs a line behind.
        ExportCase{"r-write-csv-no-row-names.csv",
                   2,
                   {"1:1: error: read 1, item 1", "3:1: error: read 2, item 2"}},
        ExportCase{
            "python-csv-ctrl-z.csv", 2, {"3:1: error: read 3, item 1"}, {"2: error: read 3"}}));

// What no export in the table writes, each with what the checker says.
struct HandCase {
  // Names the case in a failure's message and has no part in the check.
  const char *what;
  std::string input;
  int status;
  std::string output; // the whole of it
};

void PrintTo(const HandCase &c, std::ostream *out) { *out << c.what; }

class CheckerHandTest : public testing::TestWithParam<HandCase> {};

// Compares the output byte for byte, with the source lines, notes and help that the export cases
// leave out. Any change to the checker's wording or to the order of its lines has to be made in
// the table too.
TEST_P(CheckerHandTest, SaysWhatPowersReads) {
  if (programs().powers_check.empty())
    GTEST_SKIP() << "no --powers-check given";
  const HandCase &c = GetParam();
  ScratchDir dir;
  dir.write(kPowersInput.name, c.input);
  const RunResult result = run_checker(dir);
  EXPECT_EQ(result.standard_output, c.output);
  EXPECT_EQ(exit_status(result), c.status) << result.describe();
}

// Ends with its own line end, so that cases can append it directly after a shown source line. The
// help comes again with each finding of its kind, which is why one case below holds it twice.
const std::string kKeptHelp =
    "help: write a value in every cell: an empty cell (two commas together) or a slash keeps the "
    "value that the read before left\n";
// Expected where the first cell is empty or 0 and values follow, the two forms that an index or
// row names give the count's line. A negative count gets a different help line.
const std::string kIndexHelp =
    "note: an index column or row names, which pandas and R write by default, put a cell before "
    "the count\n"
    "help: save the file without the index or row names (pandas: index=False; R: "
    "row.names = FALSE), with the count alone on line 1\n";

// The last argument of shown counts from 0 while the columns in the findings count from 1, so a
// finding at 2:3 goes with 2. In the repeat case the first read has one item, the count: "2*3"
// offers two copies, one is used and one is reported as dropped.
INSTANTIATE_TEST_SUITE_P(
    Inputs, CheckerHandTest,
    testing::Values(
        HandCase{"blank lines, blanks and a comma after the values", "2\n\n2 3 ,\n\n  4\t5\n\n", 0,
                 ""},
        HandCase{"a slash after a line's values", "1\n2 3 / the first\n", 0, ""},
        HandCase{"an empty first cell: a null count", ",V1,V2\n1,2.5,2\n", 1,
                 "PotenciasEntrada.txt:1:1: warning: the count is a null value (an empty first "
                 "cell), which leaves it 0: powers reads no pair and writes an empty table, though "
                 "values follow\n" +
                     testing_support::shown(1, ",V1,V2", 0) + kIndexHelp},
        HandCase{"a count of 0 before an index's values", "0,5.0,\n", 1,
                 "PotenciasEntrada.txt:1:1: warning: the count is 0: powers reads no pair and "
                 "writes an empty table, though values follow\n" +
                     testing_support::shown(1, "0,5.0,", 0) + kIndexHelp},
        HandCase{"a negative count", "-2\n2 3\n", 1,
                 "PotenciasEntrada.txt:1:1: warning: the count is -2: powers reads no pair and "
                 "writes an empty table, though values follow\n" +
                     testing_support::shown(1, "-2", 0) +
                     "help: put the number of pairs, alone, on line 1\n"},
        HandCase{"a count of 0 alone", "0\n", 0, ""},
        HandCase{"a Ctrl+Z alone at the end, as copy /a leaves it", "1\r\n2 3\r\n\x1A", 0, ""},
        HandCase{"a Ctrl+Z and a line end after it", "1\n2 3\n\x1A\r\n", 0, ""},
        HandCase{"an empty exponent, and a slash before the first base", "3\n/\n2,,7\n2 4\n", 1,
                 "PotenciasEntrada.txt:2:1: warning: read 2 ends at a slash before the base, "
                 "which keeps the base at 0. and the exponent at 0, its value before any read\n" +
                     testing_support::shown(2, "/", 0) + kKeptHelp +
                     "PotenciasEntrada.txt:3:3: warning: read 3, item 2: a null value (an empty "
                     "cell) keeps the exponent at 0, the value the read before left\n" +
                     testing_support::shown(3, "2,,7", 2) + kKeptHelp +
                     "PotenciasEntrada.txt:3:4: warning: read 3 takes the base \"2\" and the "
                     "exponent (none: a null), and drops the rest of its line, \"7\"\n" +
                     testing_support::shown(3, "2,,7", 3) +
                     "note: powers takes the count alone from its line, and the base and the "
                     "exponent from a pair's, and skips what follows them\n"
                     "help: remove what follows, or check that each line holds one pair, the "
                     "base first\n"},
        HandCase{"a pair split over two lines", "2\n2\n3\n4 5\n", 1,
                 "PotenciasEntrada.txt:2:1: warning: read 2 takes the base from this line and "
                 "the exponent from a later one\n" +
                     testing_support::shown(2, "2", 0) +
                     "PotenciasEntrada.txt:3:1: note: read 2 takes this value from a later "
                     "line\n" +
                     testing_support::shown(3, "3", 0) +
                     "help: if each line holds one pair, a value is missing from the first: give "
                     "every pair its base and its exponent\n"},
        HandCase{"a decimal comma in the count's line", "1,500\n2 3\n", 1,
                 "PotenciasEntrada.txt:1:3: warning: read 1 takes the count \"1\", and drops the "
                 "rest of its line, \"500\"\n" +
                     testing_support::shown(1, "1,500", 2) +
                     "note: \"1,500\" may be one number written with a thousands separator (or a "
                     "decimal comma), which reads as two values\n"
                     "help: save the numbers with no thousands separator and a point as the "
                     "decimal mark (the cells' number format, or the sheet's or the system's "
                     "language)\n"},
        HandCase{"a repeat factor's copies past the READ", "2*3\n2 2\n2 2\n2 2\n", 1,
                 "PotenciasEntrada.txt:1:1: warning: read 1 drops 1 of the copies of "
                 "\"2*3\"\n" +
                     testing_support::shown(1, "2*3", 0) +
                     "help: a repeat factor's copies go to the items of its own read alone: "
                     "write the values out\n"},
        HandCase{"points as thousands separators, and bases without a point",
                 "3\n1.500 2\n12.000 1\n7 2\n", 1,
                 "PotenciasEntrada.txt:2:1: warning: \"1.500\" reads as 1.5, but may be a number "
                 "with a point as its thousands separator (a guess: every other base with a "
                 "point has three digits after it, and some have no point)\n" +
                     testing_support::shown(2, "1.500 2", 0) +
                     "help: save the numbers with no thousands separator and a point as the "
                     "decimal mark; if the value shown is meant, nothing is wrong\n"
                     "PotenciasEntrada.txt:3:1: warning: \"12.000\" reads as 12., but may be a "
                     "number with a point as its thousands separator (a guess: every other base "
                     "with a point has three digits after it, and some have no point)\n" +
                     testing_support::shown(3, "12.000 1", 0) +
                     "help: save the numbers with no thousands separator and a point as the "
                     "decimal mark; if the value shown is meant, nothing is wrong\n"},
        HandCase{"three decimals where others have two: no guess", "2\n1.500 2\n2.25 1\n", 0, ""},
        HandCase{"faults on two lines", "3\n2 x\n3 4.5\n", 2,
                 "PotenciasEntrada.txt:2:3: error: read 2, item 2: \"x\" is not a number\n" +
                     testing_support::shown(2, "2 x", 2) +
                     "note: powers stops here, its report beginning \"invalid number: "
                     "incomprehensible list input\"\n"
                     "PotenciasEntrada.txt:3:3: error: read 3, item 2: \"4.5\" is not an integer: "
                     "it has a decimal point or an exponent letter\n" +
                     testing_support::shown(3, "3 4.5", 2) +
                     "note: found after the first error, reading on at the next line; powers "
                     "stops at the first\n"},
        HandCase{"a count larger than the pairs", "3\n2 3\n", 2,
                 "PotenciasEntrada.txt:2: error: read 3 met the end of the input after 0 items; "
                 "it began at the end, after line 2\n"
                 "note: no read took values from more than one line, so no line lacks a value\n"
                 "help: if a count at the input's start says how many lines follow, check it\n"
                 "note: powers stops here, its report beginning \"list in: end of file\"\n"}));

// The notes on a line that drops a value: a row number where the base is
// the line's number as pandas or R counts the lines of pairs, and a decimal
// comma as well unless the line before began with its number too.
struct DroppedCase {
  const char *what;
  std::string input;
  // One inner list for each warning in the order of the output, holding that warning's notes in
  // their order. A warning without notes would need an empty list here.
  std::vector<std::vector<std::string>> notes; // of each finding
};

void PrintTo(const DroppedCase &c, std::ostream *out) { *out << c.what; }

class CheckerDroppedTest : public testing::TestWithParam<DroppedCase> {};

// The base is given as the input spells it, without conversion, since the checker quotes the text
// of the cell.
std::string row_note(const std::string &base) {
  return "note: \"" + base +
         "\" may be the line's row number (pandas counts from 0, R from 1): an index column or "
         "row names, which pandas and R write by default, put a row number before its cells";
}
std::string comma_note(const std::string &number) {
  return "note: \"" + number +
         "\" may be one number written with a decimal comma, which reads as two values";
}
// The general note, expected when neither a row number nor a decimal comma explains the dropped
// value.
const std::string kExtraValuesNote =
    "note: powers takes the count alone from its line, and the base and the exponent from a "
    "pair's, and skips what follows them";

TEST_P(CheckerDroppedTest, NamesTheLikelyCause) {
  if (programs().powers_check.empty())
    GTEST_SKIP() << "no --powers-check given";
  const DroppedCase &c = GetParam();
  ScratchDir dir;
  dir.write(kPowersInput.name, c.input);
  const RunResult result = run_checker(dir);
  // Groups the notes by finding: each warning opens a new list, and the notes up to the next
  // warning go into it. Source lines, carets and help are ignored.
  std::vector<std::vector<std::string>> notes;
  std::istringstream lines(result.standard_output);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(": warning: ") != std::string::npos)
      notes.emplace_back();
    else if (line.rfind("note: ", 0) == 0 && !notes.empty())
      notes.back().push_back(line);
  }
  EXPECT_EQ(notes, c.notes) << result.standard_output;
  // Each case of this suite drops a value and holds no error, so the status is fixed here rather
  // than kept in the table.
  EXPECT_EQ(exit_status(result), 1) << result.describe();
}

// In "0,5,2" then "7,5,2" the base 0 fits a count from 0, but 7 fits neither count, so the second
// line gets the comma note alone. In "0,2,2" then "2,5,2" both bases fit, though in different
// counts, so the comma note stays on both. "0,2,2,2" leaves two values over and gets no row note,
// and "00" and "+1" are not spelled as row numbers.
INSTANTIATE_TEST_SUITE_P(
    Lines, CheckerDroppedTest,
    testing::Values(
        DroppedCase{
            "pandas' index before whole numbers",
            file_text(std::filesystem::path(EXPORTS_DIR) / "pandas-index-whole-numbers.csv"),
            {{row_note("0"), comma_note("0,2")}, {row_note("1")}, {row_note("2")}}},
        DroppedCase{"R's row names, blanks between",
                    "2\n1 2 2\n2 10 -1\n",
                    {{row_note("1")}, {row_note("2")}}},
        DroppedCase{"a decimal comma that matches a row number once",
                    "2\n0,5,2\n7,5,2\n",
                    {{row_note("0"), comma_note("0,5")}, {comma_note("7,5")}}},
        DroppedCase{"rows counted from 0, then from 1",
                    "2\n0,2,2\n2,5,2\n",
                    {{row_note("0"), comma_note("0,2")}, {row_note("2"), comma_note("2,5")}}},
        DroppedCase{"two values left", "1\n0,2,2,2\n", {{comma_note("0,2")}}},
        DroppedCase{"not as an index writes it",
                    "2\n00,2,2\n+1 2 2\n",
                    {{comma_note("00,2")}, {kExtraValuesNote}}}));

// Only a Ctrl+Z alone at the end is let pass where it does not end the input.
TEST_F(CheckerTest, AValueAfterACtrlZIsStillPastTheCount) {
  ScratchDir dir;
  // The blank after the Ctrl+Z also ends the hex escape: without it the 4 would be read as a
  // further hex digit. The finding is placed at column 1, at the Ctrl+Z itself, not at the 4 in
  // column 3.
  dir.write(kPowersInput.name, "1\n2 3\n\x1A 4\n");
  const RunResult result = run_checker(dir);
  // Where the Ctrl+Z ends the input, the 4 is never reached: the count's one pair is complete, and
  // the file is clean with status 0.
  const bool ends_at_ctrl_z = programs().platform == Platform::Windows;
  EXPECT_EQ(finding_lines(result.standard_output),
            ends_at_ctrl_z ? std::vector<std::string>{}
                           : std::vector<std::string>{"3:1: warning: values go on after the "
                                                      "count's 1 pair: powers reads none of them"})
      << result.standard_output;
  EXPECT_EQ(exit_status(result), ends_at_ctrl_z ? 0 : 1);
}

TEST_F(CheckerTest, LimitsEachKindAndCountsTheRest) {
  ScratchDir dir;
  std::string input = "30\n";
  for (int i = 0; i < 30; ++i)
    input += "2,5,1\n";
  // Each of the 30 lines takes 2 and 5 and drops the 1, so all the findings are of one kind and a
  // single limit applies to them.
  dir.write(kPowersInput.name, input);
  const RunResult result = run_checker(dir, {"--limit=2"});
  EXPECT_EQ(finding_lines(result.standard_output).size(), 2u);
  EXPECT_NE(result.standard_output.find(
                "PotenciasEntrada.txt: note: 28 more like the one at line 4 left out; --limit=0 "
                "shows them all\n"),
            std::string::npos)
      << result.standard_output;
  EXPECT_EQ(exit_status(result), 1);
  EXPECT_EQ(finding_lines(run_checker(dir, {"--limit=0"}).standard_output).size(), 30u);
}

TEST_F(CheckerTest, ShowsEachPairWithTheRecordPowersWrites) {
  ScratchDir dir;
  dir.write(kPowersInput.name, "3\n2 3\n\n-2,3\n2*-1\n");
  const RunResult result = run_checker(dir, {"--show"});
  EXPECT_EQ(result.standard_output,
            "PotenciasEntrada.txt:2: base 2., exponent 3, record \"  8.\"\n"
            "PotenciasEntrada.txt:4: base -2., exponent 3, record \" -8.\"\n"
            "PotenciasEntrada.txt:5: base -1., exponent -1, record \" -1.\"\n");
  // The --show lines are not findings, so they leave the status of a clean file at 0.
  EXPECT_EQ(exit_status(result), 0);
}

TEST_F(CheckerTest, ArgumentsAsGnuProgramsTakeThem) {
  ScratchDir dir;
  // PotenciasEntrada.txt is deliberately absent from this directory; the run without arguments
  // further down depends on that to fail.
  dir.write("other.txt", "1\n2 3 4\n");
  RunResult result = run_checker(dir, {"other.txt"});
  // Zero here means that no line carries the default input's name. The prefix checked next shows
  // that the finding is there under the name that was passed.
  EXPECT_EQ(finding_lines(result.standard_output).size(), 0u);
  EXPECT_EQ(result.standard_output.rfind("other.txt:2:5: warning: ", 0), 0u)
      << result.standard_output;
  EXPECT_EQ(exit_status(result), 1);

  // "-": standard input, its lines ended as Windows ends them too.
  result = run_checker(dir, {"-"}, "1\r\n2 3 4\r\n");
  // The place begins with "-" as the file name. Column 5 is the dropped 4, and the CR of the line
  // end does not show up as part of the line's values.
  EXPECT_EQ(result.standard_output.rfind("-:2:5: warning: read 2 takes the base \"2\"", 0), 0u)
      << result.standard_output;
  EXPECT_EQ(exit_status(result), 1);

  // Without an argument the checker opens the default name. A file it cannot open gives status 2,
  // as an error in the input does, but the message goes to standard error and standard output
  // stays empty.
  result = run_checker(dir);
  EXPECT_EQ(exit_status(result), 2);
  EXPECT_EQ(result.standard_output, "");
  EXPECT_NE(result.standard_error.find("powers-check: PotenciasEntrada.txt: "), std::string::npos);

  // An unknown option, two files, and a limit that is not a number or is negative. The first
  // element spells out its type because the loop deduces the list's type from it; bare braces
  // alone would give none.
  for (const std::vector<std::string> &wrong :
       {std::vector<std::string>{"--no-such"}, {"a", "b"}, {"--limit=x"}, {"--limit=-1"}}) {
    result = run_checker(dir, wrong);
    EXPECT_EQ(exit_status(result), 2) << wrong[0];
    // The line end before "Usage" requires an earlier line, so the usage text cannot be the whole
    // message.
    EXPECT_NE(result.standard_error.find("\nUsage: powers-check [OPTION]... [FILE]\nTry "
                                         "'powers-check --help'"),
              std::string::npos)
        << result.standard_error;
    EXPECT_EQ(result.standard_output, "");
  }
  result = run_checker(dir, {"--help"});
  EXPECT_EQ(result.standard_output.rfind("Usage: powers-check [OPTION]... [FILE]\n", 0), 0u);
  EXPECT_EQ(exit_status(result), 0);
  // Only the start is compared, so the version itself can change without touching this test.
  result = run_checker(dir, {"--version"});
  EXPECT_EQ(result.standard_output.rfind("powers-check (", 0), 0u);
  EXPECT_EQ(exit_status(result), 0);
}

// The checker's reading is powers' own: on every input of the fuzzer's
// corpus, status 0 or 1 where powers succeeds with the records --show
// shows, 2 where powers fails, at the place the checker's first error
// names.
TEST_F(CheckerTest, ReadsTheFuzzCorpusAsPowersDoes) {
  // Two runs an input: too slow under an emulator for the whole corpus.
  if (programs().platform != Platform::Posix)
    GTEST_SKIP() << "native only";
  // Marks where the quoted record starts in a --show line; the marker includes the opening quote.
  constexpr std::string_view record = ", record \"";
  std::vector<std::filesystem::path> inputs;
  for (const auto &entry : std::filesystem::directory_iterator(FUZZ_CORPUS_DIR))
    inputs.push_back(entry.path());
  // Directory iteration has no fixed order; sorting makes failures come in the same order from run
  // to run.
  std::sort(inputs.begin(), inputs.end());
  // A nearly empty corpus would let the loop below pass while comparing next to nothing.
  ASSERT_GT(inputs.size(), 100u);
  for (const std::filesystem::path &input : inputs) {
    SCOPED_TRACE(input.filename().string());
    // A new directory for each input, so that an output file left by one run cannot be taken for
    // the next one's.
    ScratchDir dir;
    dir.write(kPowersInput.name, file_text(input));
    // The limit shortens the findings without harm to the comparison, which needs just the first
    // error. The checker runs before powers, so no output file is there yet when it reads.
    const RunResult checked = run_checker(dir, {"--show", "--limit=1"});
    const RunResult ran = testing_support::run_program(programs().powers, dir.path());
    const int status = exit_status(checked);
    if (ran.ending == Ending::Success) {
      // Warnings do not stop powers, so 1 goes with success as well as 0; a 2 would mean that the
      // checker refused what powers reads.
      EXPECT_TRUE(status == 0 || status == 1) << checked.describe();
      std::string records;
      std::istringstream lines(checked.standard_output);
      for (std::string line; std::getline(lines, line);) {
        // A --show line: the input's name and a line number, the pair and
        // its record in quotes last.
        const std::optional<Placed> placed = after_input_name(line);
        // Searching from the end takes the last marker in the line, the one that the record
        // follows.
        const std::size_t at = std::string_view(line).rfind(record);
        // The first test admits places with one number: for ":2: " the digits end at 2, and 2 + 2
        // is the size 4, while ":2:9: " has size 6 and is passed over. The last test makes sure
        // that the closing quote is not the marker's own opening quote, which would make the
        // length below wrap around.
        if (placed && digits_end(placed->place, 1) + 2 == placed->place.size() &&
            at != std::string_view::npos && line.back() == '"' && at + record.size() < line.size())
          records += line.substr(at + record.size(), line.size() - at - record.size() - 1) + "\n";
      }
      EXPECT_EQ(dir.read(kPowersOutput.name).value_or("(none)"), records);
      continue;
    }
    // An ending that is neither success nor an abnormal end leaves the test at once, since there
    // would be no fault report to compare.
    ASSERT_EQ(ran.ending, Ending::Abnormal) << ran.describe();
    EXPECT_EQ(status, 2) << checked.describe();
    // powers' line that locates the fault, and the checker's first error.
    std::string where_powers, where_checked;
    std::istringstream report(testing_support::after_the_lately_line(ran.standard_error));
    std::string line;
    if (std::getline(report, line)) {
      // The full path's last occurrence of the name that a place follows.
      for (std::size_t at = line.size();
           (at = line.rfind(kPowersInput.name, at)) != std::string::npos; --at) {
        // A directory in the path might contain the input's name as well, so an occurrence counts
        // only if a place such as ":2:3: " comes straight after it.
        if (after_input_name(std::string_view(line).substr(at))) {
          where_powers = line.substr(at + std::string_view(kPowersInput.name).size());
          break;
        }
        // Without this break, --at would wrap 0 around to the largest value, and the search would
        // start again from the end and never finish.
        if (at == 0)
          break;
      }
    }
    std::istringstream found(checked.standard_output);
    // Stops at the first error; warnings before it are read past, and later errors, found after
    // the point where powers stops, have nothing to be compared with.
    while (where_checked.empty() && std::getline(found, line)) {
      const std::optional<Placed> placed = after_input_name(line);
      if (placed && placed->rest.starts_with("error: "))
        where_checked = std::string(placed->place) +
                        std::string(placed->rest.substr(std::string_view("error: ").size()));
    }
    // If neither output yielded a place, the two strings would be equal and the next check would
    // pass on nothing.
    EXPECT_FALSE(where_powers.empty()) << ran.standard_error;
    // Compares more than the place: the READ, the item and the message after them must agree too,
    // once the checker's "error: " is taken out. An error at 2:3 leaves ":2:3: read 2, item 2:
    // ..." on both sides.
    EXPECT_EQ(where_checked, where_powers) << ran.standard_error << checked.standard_output;
  }
}

} // namespace
