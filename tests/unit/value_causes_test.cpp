// Which causes a failed value and its line show: the quoted numbers, whose
// comma decides the help, header rows wherever they stand, row names and
// row numbers, the one-byte no-break space and the Ctrl+Z.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "report/value_causes.h"
#include "text/list_bytes.h"

namespace {

using rt::words::InputCause;

// One row of the table below: a line, the place of its failed value and the causes expected for
// it. It must stay an aggregate, because the table fills it by position. The last three fields
// have defaults, so a row names them only when it needs another value, and a row that sets
// line_to_end must also spell out the two before it.
struct CauseCase {
  const char *what;
  std::string line;
  std::size_t value_at; // the failed value runs from here to its separator
  // Order counts, since the notes are compared as one text. An empty list means that the report
  // must stay empty.
  std::vector<InputCause> causes;
  bool line_from_start = true;
  // The header cases turn on this: "base,exponent" is expected to be a header with 0 or 1 lines
  // before it, but not with 2.
  long long lines_before = 0;
  bool line_to_end = true;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CauseCase. Without it a failing case would be shown as raw bytes instead of its description.
void PrintTo(const CauseCase &c, std::ostream *out) { *out << c.what; }

class ValueCausesTest : public testing::TestWithParam<CauseCase> {};

TEST_P(ValueCausesTest, NamesWhatTheBytesShow) {
  const CauseCase &c = GetParam();
  std::size_t end = c.value_at;
  // The scan takes no account of quotes: any separator byte ends the value, even one inside a
  // quoted number. The size check lets a value run to the end of the line.
  while (end < c.line.size() && !rt::list_bytes::is_separator(c.line[end]))
    ++end;
  rt::FailedValue failed;
  // The view points into the string of the test parameter, which outlives this test body. A view
  // of a temporary copy would dangle.
  failed.value = std::string_view(c.line).substr(c.value_at, end - c.value_at);
  failed.line = c.line;
  failed.value_in_line = c.value_at;
  failed.line_from_start = c.line_from_start;
  failed.line_to_end = c.line_to_end;
  // With value_at 2 the offset is 102 while value_in_line stays 2, so the two positions can't be
  // swapped unnoticed.
  failed.offset = 100 + static_cast<long long>(c.value_at);
  failed.lines_before = c.lines_before;
  rt::ReportText report;
  rt::add_value_causes(report, failed);
  std::string expected;
  // The wording comes from the same table of words as the report, so rewording a note doesn't
  // break the test. What is checked is which causes appear, in what order and in what layout.
  for (InputCause cause : c.causes)
    expected += std::string("note: ") + rt::words::cause(cause).note +
                "\nhelp: " + rt::words::cause(cause).help + "\n";
  EXPECT_EQ(std::string(report.text(), report.length()), expected);
}

// Literals such as "1\xA0" "500" are split because a hex escape takes in every hex digit that
// follows it. Cases are numbered by position, so a row put in the middle renames the tests after
// it.
INSTANTIATE_TEST_SUITE_P(
    Lines, ValueCausesTest,
    testing::Values(
        CauseCase{"a decimal comma", "\"2,5\",2", 0, {InputCause::QuotedDecimalComma}},
        CauseCase{"a signed decimal comma", "\"-2,0\",3", 0, {InputCause::QuotedDecimalComma}},
        CauseCase{"points between groups, then a decimal comma",
                  "\"1.500,500\",2",
                  0,
                  {InputCause::QuotedDecimalComma}},
        CauseCase{"a no-break space between groups, then a decimal comma",
                  "\"1\xC2\xA0"
                  "500,5\",2",
                  0,
                  {InputCause::QuotedDecimalComma, InputCause::NoBreakSpace}},
        CauseCase{"commas between groups", "\"2,000,000\",1", 0, {InputCause::QuotedThousands}},
        CauseCase{"a comma between groups, then a decimal point",
                  "\"1,500.25\",2",
                  0,
                  {InputCause::QuotedThousands}},
        CauseCase{"one comma before three digits",
                  "\"1,500\",2",
                  0,
                  {InputCause::QuotedCommaBeforeThreeDigits}},
        CauseCase{"a number in quotes without a comma", "\"2\",\"3\"", 0, {InputCause::Quotes}},
        CauseCase{"text with a comma in quotes", "\"2 a,b\"", 0, {InputCause::Quotes}},
        CauseCase{"R's row name", "\"1\" 3 NA", 0, {InputCause::QuotedRowName}},
        CauseCase{"pandas' index", "0,2.5,2", 2, {InputCause::RowNumber}},
        CauseCase{
            "R's row number without quotes, and NA", "3  10.0 NA", 3, {InputCause::RowNumber}},
        CauseCase{"an exponent letter after the index", "1 , 2e3 , 2", 4, {InputCause::RowNumber}},
        CauseCase{"a signed first value is no row number", "-1,2.5,2", 3, {}},
        CauseCase{"nor is one with a point", "1.0,2.5,2", 4, {}},
        CauseCase{"two values are no row and pair", "0,2.5", 2, {}},
        CauseCase{"nor are four", "0,1,2.5,2", 4, {}},
        CauseCase{"nor three with an empty cell", "0,,2.5", 3, {}},
        CauseCase{"a failed third value is not the base", "0,2,2.5", 4, {}},
        CauseCase{"a failed word is not the base", "0,x,2", 2, {}},
        CauseCase{"a line cut off at its end is not judged", "0,2.5,2", 2, {}, true, 0, false},
        CauseCase{"a quoted count before an empty cell", "\"3\",", 0, {InputCause::Quotes}},
        CauseCase{"a quoted value after a number", "2 \"3\"", 2, {InputCause::Quotes}},
        CauseCase{
            "a header after an index cell", ",base,exponent", 1, {InputCause::HeaderRowOverIndex}},
        CauseCase{"a header in quotes with semicolons",
                  "\"\";\"V1\";\"V2\"",
                  0,
                  {InputCause::HeaderRowOverIndex, InputCause::Semicolon}},
        CauseCase{
            "a header in quotes, blank-separated", "\"V1\" \"V2\"", 0, {InputCause::HeaderRow}},
        CauseCase{"a header after the count", "base,exponent", 0, {InputCause::HeaderRow}, true, 1},
        CauseCase{"words further on are no header", "base,exponent", 0, {}, true, 2},
        CauseCase{"a word beside a number is no header", "2 x", 2, {}},
        CauseCase{"nor is a lone word after blanks", "\t\t x", 3, {}},
        CauseCase{"a line not read from its start is not judged", "base exponent", 5, {}, false},
        CauseCase{"the byte A0 alone",
                  "1\xA0"
                  "500\t2",
                  0,
                  {InputCause::NoBreakSpaceByte}},
        CauseCase{"A0 ending a character of UTF-8", "2\xC3\xA0 3", 0, {}},
        CauseCase{"a Ctrl+Z",
                  "\x1A"
                  "4 5",
                  0,
                  {InputCause::CtrlZ}}));

} // namespace
