// powers end to end: run in a fresh directory, check how it ended, the
// first line of its report and the exact bytes it left behind.
#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "program_files.h"
#include "program_run.h"

namespace {

using testing_support::Ending;
using testing_support::programs;
using testing_support::records;
using testing_support::RunResult;
using testing_support::ScratchDir;

// Taken from the same descriptors that testing_support works with, but the expected reports
// further down spell PotenciasEntrada.txt out, so a change of name has to be made there as well.
constexpr const char *kInput = testing_support::kPowersInput.name;
constexpr const char *kOutput = testing_support::kPowersOutput.name;

// One run and all that is expected of it. The tables fill it by position, so a new field goes last
// or every row has to change.
struct PowersCase {
  const char *what;
  // Carries its own line ends, since some rows are about CR LF or a missing last line end.
  std::string input;
  // Passed through records() before the comparison. Left empty, it still expects an output file,
  // with nothing in it; a file that must not exist is checked in the PowersFilesTest cases.
  std::string output; // records, "\n" ending each
  Ending ending;
  std::string report; // first line of the report; empty: nothing printed
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PowersCase. A failing row is then shown by its description.
void PrintTo(const PowersCase &c, std::ostream *out) { *out << c.what; }

class PowersTest : public testing::TestWithParam<PowersCase> {};

// Shared by the tables and the Ctrl+Z test. Its checks are all EXPECT, so one failing run shows
// every mismatch at once and a loop over cases goes on to the next.
void expect_run(const PowersCase &c) {
  // Names the case in each failure. The Ctrl+Z loop needs it, as no test parameter is printed
  // there.
  SCOPED_TRACE(c.what);
  // A new directory for each call, so that no run can pass on the output an earlier one left.
  ScratchDir dir;
  dir.write(kInput, c.input);
  RunResult result = testing_support::run_program(programs().powers, dir.path());
  EXPECT_EQ(result.ending, c.ending) << result.describe();
  // Only the first line is compared here; the lines below it are checked in full by
  // ReportAfterAReadNamesTheTransferAndTheFault.
  testing_support::expect_first_error_line(result, c.report);
  EXPECT_EQ(result.standard_output, "");
  // Compared for failing runs too: the records finished before the fault must still be there, such
  // as the 8. and 16. of a run that announces three pairs and has two.
  EXPECT_EQ(dir.read(kOutput), records(c.output));
}

TEST_P(PowersTest, Run) { expect_run(GetParam()); }

// On Windows a Ctrl+Z ends the input, as the original's text-mode stream
// did; elsewhere it is an ordinary byte.
TEST(PowersInputTest, CtrlZ) {
  // Both members of a case hold the same input bytes and differ in what is expected of them.
  struct Case {
    PowersCase where_it_ends;
    PowersCase where_it_is_a_byte;
  };
  // In the first case the Ctrl+Z either ends the input after the exponent 3, giving 8, or is part
  // of the value, which is then no number. In the second it either hides the pair 3 2, so that the
  // second read meets the end, or is skipped with the rest of its line, giving 9. A hex digit
  // typed right after \x1a would be taken into the escape; a backslash or the closing quote
  // follows each one here.
  const Case cases[] = {
      {{"a last line ended by a Ctrl+Z", "1\r\n2 3\x1a", "  8.\n", Ending::Success, ""},
       {"a Ctrl+Z glued to the exponent", "1\r\n2 3\x1a", "", Ending::Abnormal,
        "invalid number: incomprehensible list input"}},
      {{"nothing after a Ctrl+Z is read", "2\n2 3 \x1a\n3 2\n", "  8.\n", Ending::Abnormal,
        "read start: end of file"},
       {"a Ctrl+Z after a pair's values is skipped", "2\n2 3 \x1a\n3 2\n", "  8.\n  9.\n",
        Ending::Success, ""}},
  };
  for (const Case &c : cases)
    expect_run(testing_support::input_ends_at_ctrl_z() ? c.where_it_ends : c.where_it_is_a_byte);
}

// Results are single precision: 3 to the -1 prints as 0.333333343, 2 to the 128 is past the
// largest value and gives INF, and 2 to the -149 is the smallest subnormal. In the refill row, "1
// 99\n" is 5 bytes and 65531 line ends follow, 65536 in all, so "2 3" starts exactly at the second
// read; a change to the prefix must change the 5 too. Rows are numbered by position in the test
// names, so one put in the middle renames those after it.
INSTANTIATE_TEST_SUITE_P(
    Tables, PowersTest,
    testing::Values(
        PowersCase{"the example", "3\n2 3\n-2 3\n2 -1\n", "  8.\n -8.\n  0.5\n", Ending::Success,
                   ""},
        PowersCase{"rounding and exponent forms", "4\n3 -1\n0 0\n10 10\n3 -2\n",
                   "  0.333333343\n  1.\n  1.E+10\n  0.111111119\n", Ending::Success, ""},
        PowersCase{"infinities", "3\n0 -1\n-0 -1\n2 128\n", "  INF\n -INF\n  INF\n",
                   Ending::Success, ""},
        PowersCase{"small, subnormal and large exponents", "3\n2 -20\n2 -149\n3 20\n",
                   "  9.53674316E-07\n  1.40129846E-45\n  3.48678426E+09\n", Ending::Success, ""},
        PowersCase{"count of zero leaves the file empty", "0\n2 3\n", "", Ending::Success, ""},
        PowersCase{"negative count", "-1\n2 3\n", "", Ending::Success, ""},
        PowersCase{"fewer pairs asked than present", "1\n2 3\n4 5\n", "  8.\n", Ending::Success,
                   ""},
        PowersCase{"a slash before the first pair", "1\n/\n", "  1.\n", Ending::Success, ""},
        PowersCase{"CR LF input", "2\r\n2.5 2\r\n3 2\r\n", "  6.25\n  9.\n", Ending::Success, ""},
        PowersCase{"no line end at the last line", "1\n2 3", "  8.\n", Ending::Success, ""},
        // The buffer holds 64 KiB: the last value is all that the second
        // read brings, and must be read from it alone, not joined to what
        // the first left behind it.
        PowersCase{"a last value after the buffer is refilled",
                   "1 99\n" + std::string((64 << 10) - 5, '\n') + "2 3", "  8.\n", Ending::Success,
                   ""},
        PowersCase{"32-bit limits still read", "2\n1 2147483647\n-1 -2147483648\n", "  1.\n  1.\n",
                   Ending::Success, ""}));

// What files made by hand or by a spreadsheet meet, as the README lists
// it: files made for the original rely on the silent readings.
INSTANTIATE_TEST_SUITE_P(
    Pitfalls, PowersTest,
    testing::Values(
        PowersCase{"a decimal comma", "1\n2,5 3\n", "  32.\n", Ending::Success, ""},
        PowersCase{"a thousands separator", "1\n1,000 2\n", "  1.\n", Ending::Success, ""},
        PowersCase{"an empty cell before a value keeps the last value", "2\n3,2\n,3\n",
                   "  9.\n  27.\n", Ending::Success, ""},
        PowersCase{"an empty last cell takes the next line's first value", "3\n3,2\n2,\n4,1\n5,1\n",
                   "  9.\n  16.\n  5.\n", Ending::Success, ""},
        PowersCase{"an empty cell between tabs is no value", "2\n3\t2\n\t3\n4\t1\n",
                   "  9.\n  81.\n", Ending::Success, ""},
        PowersCase{"values after a pair on its line", "1\n2 3 4 5\n", "  8.\n", Ending::Success,
                   ""},
        PowersCase{"a byte order mark",
                   "\xEF\xBB\xBF"
                   "1\n2 3\n",
                   "", Ending::Abnormal, "invalid number: incomprehensible list input"},
        PowersCase{"semicolons", "1\n2;3\n", "", Ending::Abnormal,
                   "invalid number: incomprehensible list input"},
        PowersCase{"a quoted value", "1\n\"2\",3\n", "", Ending::Abnormal,
                   "invalid number: incomprehensible list input"},
        PowersCase{"a header row", "base,exponent\n1\n2 3\n", "", Ending::Abnormal,
                   "invalid number: incomprehensible list input"},
        PowersCase{"a real exponent", "1\n2 3.0\n", "", Ending::Abnormal,
                   "invalid integer: read unexpected character"}));

// The end of file is reported in two ways: "list in" when the last line has its line end, "read
// start" when it lacks one. The exponent 2147483648 is one above the largest that the Tables suite
// reads. In the last row the repeat 2*1e10 supplies both values of the pair: 1e10 will do as a
// base, but as the exponent it is beyond 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Failures, PowersTest,
    testing::Values(PowersCase{"empty input", "", "", Ending::Abnormal, "list in: end of file"},
                    PowersCase{"more pairs announced than present", "3\n2 3\n4 2\n",
                               "  8.\n  16.\n", Ending::Abnormal, "list in: end of file"},
                    PowersCase{"last line without its end, one pair short", "2\n2 3", "  8.\n",
                               Ending::Abnormal, "read start: end of file"},
                    PowersCase{"point in the count", "1.\n2 3\n", "", Ending::Abnormal,
                               "invalid integer: read unexpected character"},
                    PowersCase{"exponent letter in an exponent", "2\n2 3\n2 1e1\n", "  8.\n",
                               Ending::Abnormal, "invalid integer: read unexpected character"},
                    PowersCase{"a word for a base", "1\nabc 1\n", "", Ending::Abnormal,
                               "invalid number: incomprehensible list input"},
                    PowersCase{"exponent part without digits", "1\n1.5E 1\n", "", Ending::Abnormal,
                               "exponent field: incomprehensible list input"},
                    PowersCase{"malformed repeat", "1\n0*5\n", "", Ending::Abnormal,
                               "bad repetition count: incomprehensible list input"},
                    // Would otherwise wrap to the most negative integer and run no pass.
                    PowersCase{"count beyond 32 bits", "3000000000\n2 3\n", "", Ending::Abnormal,
                               "invalid integer: value out of the 32-bit range"},
                    PowersCase{"exponent beyond 32 bits", "2\n2 3\n2 2147483648\n", "  8.\n",
                               Ending::Abnormal, "invalid integer: value out of the 32-bit range"},
                    PowersCase{"repeated real beyond 32 bits", "1\n2*1e10\n", "", Ending::Abnormal,
                               "invalid integer: value out of the 32-bit range"}));

// The input has to be opened before the output is created, or a failed start would leave an empty
// file behind.
TEST(PowersFilesTest, MissingInputCreatesNoOutput) {
  ScratchDir dir;
  RunResult result = testing_support::run_program(programs().powers, dir.path());
  EXPECT_EQ(result.ending, Ending::Abnormal);
  EXPECT_EQ(result.standard_error,
            "open: No such file or directory\n"
            "apparent state: unit 1 named PotenciasEntrada.txt\n" +
                testing_support::open_failure_line(dir.path(), testing_support::kPowersInput,
                                                   testing_support::OpenFailure::Reading));
  // No file at all, unlike the row with empty input, where an empty output is expected.
  EXPECT_FALSE(dir.read(kOutput));
}

// The lines every report has, then where the fault is.
TEST(PowersFilesTest, ReportAfterAReadNamesTheTransferAndTheFault) {
  ScratchDir dir;
  dir.write(kInput, "1\nx 1\n");
  RunResult result = testing_support::run_program(programs().powers, dir.path());
  EXPECT_EQ(result.standard_error,
            testing_support::located_in(dir.path(),
                                        "invalid number: incomprehensible list input\n"
                                        "apparent state: unit 1 named PotenciasEntrada.txt\n"
                                        "last format: list io\n"
                                        "lately reading sequential formatted external IO\n"
                                        "PotenciasEntrada.txt:2:1: read 2, item 1: \"x\" is not a "
                                        "number\n"
                                        " 2 | x 1\n"
                                        "   | ^\n" +
                                            testing_support::kCheckerHelp));
}

// Fails if the program asks for write access to its input. Run as root it passes either way, since
// root is not held to the permission bits.
TEST(PowersFilesTest, ReadOnlyInputIsEnough) {
  ScratchDir dir;
  dir.write(kInput, "1\n2 3\n");
  // Must come after the write above. An ASSERT, because with the file still writable the run would
  // prove nothing.
  ASSERT_EQ(chmod(dir.file(kInput).c_str(), 0444), 0);
  RunResult result = testing_support::run_program(programs().powers, dir.path());
  EXPECT_EQ(result.ending, Ending::Success) << result.describe();
  EXPECT_EQ(dir.read(kOutput), records("  8.\n"));
}

// On Linux, opening a directory for reading alone succeeds, so the refusal cannot be left to a
// plain read-only open; it must still be reported as a failure to open, before any output is
// created.
TEST(PowersFilesTest, InputThatIsADirectory) {
  ScratchDir dir;
  ASSERT_EQ(mkdir(dir.file(kInput).c_str(), 0755), 0);
  RunResult result = testing_support::run_program(programs().powers, dir.path());
  EXPECT_EQ(result.ending, Ending::Abnormal);
  EXPECT_EQ(result.first_error_line(), "open: Is a directory");
  EXPECT_FALSE(dir.read(kOutput));
}

} // namespace
