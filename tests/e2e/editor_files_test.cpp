// Inputs as editors and spreadsheets write them, each with the lines that
// its report must give after the state: the place, the cause that the
// bytes show with what to do about it, and the first READ that took its
// values from more than one line, which in a large input is where a value
// went missing.
#include <gtest/gtest.h>
#include <string>

#include "fault_setup.h"

namespace {

using namespace fault_setup;
using namespace testing_support;

// One run's input bytes and the report they must lead to. A string literal reaches input through
// const char *, so it would stop at a NUL byte; the inputs that hold NULs come from utf16(), which
// builds a std::string.
struct EditorFileCase {
  const char *what;
  std::string input;
  // The scratch directory's path is known only once the test runs, so the text kept here names no
  // folder, and the test hands both to located_in().
  std::string lines;                      // after the "lately" line; the input named bare
  // A function, not a string, so that megabytes of text exist only while their own test runs and
  // not in the suite's list of parameters. The null default lets the small cases leave it out.
  std::string (*large_input)() = nullptr; // in place of input, made as the test runs
};

// GoogleTest finds this overload through the argument's type, so it has to stay in that type's
// namespace; without it a failure would show the struct as raw bytes.
void PrintTo(const EditorFileCase &c, std::ostream *out) { *out << c.what; }

class EditorFileTest : public testing::TestWithParam<EditorFileCase> {};

TEST_P(EditorFileTest, ReportNamesTheCause) {
  const EditorFileCase &c = GetParam();
  ScratchDir dir;
  // large_input wins when it is set; the cases that set it leave input empty.
  dir.write(kInput, c.large_input != nullptr ? c.large_input() : c.input);
  RunResult result = run_program(programs().powers, dir.path());
  EXPECT_EQ(result.ending, Ending::Abnormal) << result.describe();
  EXPECT_EQ(after_the_lately_line(result.standard_error), located_in(dir.path(), c.lines));
}

// ASCII text as UTF-16, with or without its byte order mark.
enum class Utf16 { LittleEndian, BigEndian };
// Holds for ASCII alone, where a character's code fits one byte and the other byte of its pair is
// 0: "2" becomes 32 00 in little-endian order and 00 32 in big-endian.
std::string utf16(const std::string &ascii, Utf16 order, bool mark) {
  const bool little = order == Utf16::LittleEndian;
  std::string text = mark ? (little ? "\xFF\xFE" : "\xFE\xFF") : "";
  // The braces matter: they make a string of the two listed bytes, where parentheses would choose
  // the constructor that takes a count and a character, and give c copies of NUL.
  for (char c : ascii)
    text += little ? std::string{c, '\0'} : std::string{'\0', c};
  return text;
}

// A million pairs, CR LF lines, each "K 1" on line K + 1 but line 500000,
// which holds only "5", as if its exponent were lost; the count on line 1.
constexpr int kPairs = 1000000;
constexpr int kGapLine = 500000;
std::string pairs_with_a_gap(int count, const char *pair) {
  std::string input = std::to_string(count) + "\r\n";
  for (int line = 2; line <= kPairs + 1; ++line)
    input += line == kGapLine ? std::string("5\r\n")
                              : (pair != nullptr ? pair : std::to_string(line - 1) + " 1") + "\r\n";
  return input;
}
std::string a_value_missing() { return pairs_with_a_gap(kPairs, nullptr); }
// The bases after the gap have a point, which the exponent cannot.
std::string a_value_missing_before_a_point() { return pairs_with_a_gap(kPairs, "1.5 2"); }
// Five pairs fewer than the count says, and no gap.
std::string a_count_too_large() {
  std::string input = std::to_string(kPairs + 5) + "\r\n";
  for (int pair = 1; pair <= kPairs; ++pair)
    input += std::to_string(pair) + " 1\r\n";
  return input;
}

const std::string kUtf8Mark =
    "note: the input begins with a UTF-8 byte order mark, the bytes EF BB BF, which some "
    "editors and spreadsheets put before the text\n"
    "help: save the file as CSV or text without a byte order mark\n";
// One remedy for three notes: the mark FF FE, the mark FE FF, and a NUL beside an ASCII character
// where there is no mark.
const std::string kSaveAsUtf8 =
    "help: save the file as CSV or text in UTF-8 or ANSI, not as \"Unicode\" (UTF-16)\n";
const std::string kSemicolon =
    "note: a semicolon (;) does not separate values here: a spreadsheet set to a decimal comma "
    "writes one between cells\n"
    "help: use a point as the decimal mark and blanks or commas between values\n";

// Input literals break off after a \x escape where a hex digit follows, because the escape would
// take it in: "\xBF2" is one escape, not BF and then 2. The column in a place counts from 1 and
// the last argument of shown() from 0, so 2:3 goes with 2. In "2,5;3" the comma separates and the
// semicolon does not: 2 is the base, and item 2 is "5;3", at column 3. Where several causes show,
// the header row comes first, then the mark, then the semicolon.
INSTANTIATE_TEST_SUITE_P(
    Files, EditorFileTest,
    testing::Values(
        EditorFileCase{"UTF-8 with a byte order mark",
                       "\xEF\xBB\xBF"
                       "2\r\n2 3\r\n4 2\r\n",
                       "PotenciasEntrada.txt:1:1: read 1, item 1: \"\\xEF\\xBB\\xBF2\" is not a "
                       "number\n" +
                           shown(1, "\\xEF\\xBB\\xBF2", 0) + kUtf8Mark},
        // Past the file's start the bytes are no byte order mark.
        EditorFileCase{"the bytes of a byte order mark on line 2",
                       "1\r\n\xEF\xBB\xBF"
                       "2 3\r\n",
                       "PotenciasEntrada.txt:2:1: read 2, item 1: \"\\xEF\\xBB\\xBF2\" is not a "
                       "number\n" +
                           shown(2, "\\xEF\\xBB\\xBF2 3", 0)},
        EditorFileCase{"Notepad's \"Unicode\": UTF-16, little-endian, with its mark",
                       utf16("2\r\n2 3\r\n", Utf16::LittleEndian, true),
                       "PotenciasEntrada.txt:1:1: read 1, item 1: \"\\xFF\\xFE2\\x00\" is not a "
                       "number\n" +
                           shown(1, "\\xFF\\xFE2\\x00\\x0D\\x00", 0) +
                           "note: the input begins with the bytes FF FE, the byte order mark of "
                           "UTF-16 text, in which each character takes two bytes\n" +
                           kSaveAsUtf8},
        EditorFileCase{"UTF-16, big-endian, with its mark",
                       utf16("2\r\n2 3\r\n", Utf16::BigEndian, true),
                       "PotenciasEntrada.txt:1:1: read 1, item 1: \"\\xFE\\xFF\\x002\\x00\" is "
                       "not a number\n" +
                           shown(1, "\\xFE\\xFF\\x002\\x00\\x0D\\x00", 0) +
                           "note: the input begins with the bytes FE FF, the byte order mark of "
                           "UTF-16 text, in which each character takes two bytes\n" +
                           kSaveAsUtf8},
        EditorFileCase{"UTF-16 without a mark: a NUL after each ASCII byte",
                       utf16("2\n2 3\n", Utf16::LittleEndian, false),
                       "PotenciasEntrada.txt:1:1: read 1, item 1: \"2\\x00\" is not a number\n" +
                           shown(1, "2\\x00", 0) +
                           "note: the value holds a NUL byte (00) beside an ASCII character, as "
                           "UTF-16 text does, in which each character takes two bytes\n" +
                           kSaveAsUtf8},
        EditorFileCase{"a decimal comma and semicolons between cells", "2\r\n2,5;3\r\n4;2\r\n",
                       "PotenciasEntrada.txt:2:3: read 2, item 2: \"5;3\" is not a number\n" +
                           shown(2, "2,5;3", 2) + kSemicolon},
        EditorFileCase{"cells in quotes", "\"2\"\r\n\"2\",\"3\"\r\n",
                       "PotenciasEntrada.txt:1:1: read 1, item 1: \"\\\"2\\\"\" is not a "
                       "number\n" +
                           shown(1, "\"2\"", 0) +
                           "note: the value is in quotes (\"), as a spreadsheet writes a cell "
                           "that holds text\n"
                           "help: format the cells as numbers, or save the file without quotes\n"},
        EditorFileCase{"a header row", "base,exponent\r\n2,3\r\n",
                       "PotenciasEntrada.txt:1:1: read 1, item 1: \"base\" is not a number\n" +
                           shown(1, "base,exponent", 0) + kHeaderRow},
        // A spreadsheet's "CSV UTF-8" where the decimal mark is a comma.
        EditorFileCase{"a mark, a header row and semicolons",
                       "\xEF\xBB\xBF"
                       "x;y\r\n2,5;3\r\n",
                       "PotenciasEntrada.txt:1:1: read 1, item 1: \"\\xEF\\xBB\\xBFx;y\" is not a "
                       "number\n" +
                           shown(1, "\\xEF\\xBB\\xBFx;y", 0) + kHeaderRow + kUtf8Mark + kSemicolon},
        EditorFileCase{"a no-break space between groups of digits",
                       "1\n2\xC2\xA0"
                       "000 3\n",
                       "PotenciasEntrada.txt:2:1: read 2, item 1: \"2\\xC2\\xA0"
                       "000\" is not a "
                       "number\n" +
                           shown(2,
                                 "2\\xC2\\xA0"
                                 "000 3",
                                 0) +
                           "note: the value holds a no-break space, the bytes C2 A0, which a "
                           "spreadsheet may write between groups of digits\n"
                           "help: save the numbers without a thousands separator\n"},
        EditorFileCase{"a word processor's minus sign",
                       "1\n2 \xE2\x88\x92"
                       "3\n",
                       "PotenciasEntrada.txt:2:3: read 2, item 2: \"\\xE2\\x88\\x923\" is not a "
                       "number\n" +
                           shown(2, "2 \\xE2\\x88\\x923", 2) +
                           "note: the value holds the minus sign of Unicode, the bytes E2 88 92, "
                           "which word processors write in place of the hyphen-minus (-)\n"
                           "help: type the minus as the hyphen-minus (-)\n"},
        EditorFileCase{"CR alone at the line ends, as old Mac files have", "2\r2 3\r4 2\r",
                       "PotenciasEntrada.txt:1: read 2 met the end of the input after 0 items; "
                       "it began at the end, after line 1\n"
                       "note: the input's lines end in a CR byte (0D) alone, as old Mac files "
                       "do, so that it reads as one line\n"
                       "help: save the file with Windows (CR LF) or Unix (LF) line ends\n"},
        EditorFileCase{"a value missing at line 500,000 of a million", "",
                       "PotenciasEntrada.txt:1000001: read 1000001 met the end of the input "
                       "after 0 items; it began at the end, after line 1000001\n" +
                           spanned_read_note(kGapLine, kGapLine, kGapLine + 1, 1) +
                           shown(kGapLine + 1, "500000 1", 0) + help_for_a_missing_value(kGapLine),
                       a_value_missing},
        // The READ that lost its exponent fails one line further on.
        EditorFileCase{"a value missing before a base with a point", "",
                       "PotenciasEntrada.txt:500001:1: read 500000, item 2: \"1.5\" is not an "
                       "integer: it has a decimal point or an exponent letter\n" +
                           shown(kGapLine + 1, "1.5 2", 0) +
                           spanned_read_note(kGapLine, kGapLine, kGapLine + 1, 1) +
                           help_for_a_missing_value(kGapLine),
                       a_value_missing_before_a_point},
        EditorFileCase{"a count five too large", "",
                       "PotenciasEntrada.txt:1000001: read 1000002 met the end of the input "
                       "after 0 items; it began at the end, after line 1000001\n" +
                           kNoReadSpannedLines,
                       a_count_too_large},
        // CR LF itself is no cause: the report names none.
        EditorFileCase{"CR LF lines with a typo", "2\r\n2 3\r\n4 2x\r\n",
                       "PotenciasEntrada.txt:3:3: read 3, item 2: \"2x\" is not a number\n" +
                           shown(3, "4 2x", 2)}));

} // namespace
