// Where a report says a READ failed: the input's name, line and column,
// the value, its line with a caret, or the line where the input ended and
// where that READ began. Each case knows its fault's place.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "program_files.h"
#include "program_run.h"
#include "stream/input_buffer.h"
#include "tracer.h"

namespace {

using testing_support::after_the_lately_line;
using testing_support::Ending;
using testing_support::help_for_a_missing_value;
using testing_support::kNoReadSpannedLines;
using testing_support::programs;
using testing_support::RunResult;
using testing_support::ScratchDir;
using testing_support::short_line_note;
using testing_support::shown;
using testing_support::spanned_read_note;

constexpr const char *kInput = testing_support::kPowersInput.name;

// The run-time's input buffer, whose refills a case crosses.
constexpr std::size_t kBuffer = rt::kInputBufferSize;

struct LocationCase {
  const char *what;
  std::string input;
  std::string location; // the report's lines after the "lately" line
};

void PrintTo(const LocationCase &c, std::ostream *out) { *out << c.what; }

class FaultLocationTest : public testing::TestWithParam<LocationCase> {};

void expect_location(const LocationCase &c) {
  ScratchDir dir;
  dir.write(kInput, c.input);
  RunResult result = testing_support::run_program(programs().powers, dir.path());
  EXPECT_EQ(result.ending, Ending::Abnormal) << result.describe();
  EXPECT_EQ(after_the_lately_line(result.standard_error),
            testing_support::located_in(dir.path(), c.location));
}

TEST_P(FaultLocationTest, IsReportedAtItsLineAndColumn) { expect_location(GetParam()); }

// 1000 pairs with a typo in the exponent of line 50.
std::string long_input_with_a_typo() {
  std::string input = "1000\n";
  for (int line = 2; line <= 1001; ++line)
    input += line == 50 ? "3 2x\n" : "1.5 2\n";
  return input;
}

// A pair line whose exponent starts after blanks that cross the first
// refill, so that the value is far beyond the buffer's start.
std::string line_longer_than_the_buffer() {
  return "1\n2" + std::string(kBuffer + 100, ' ') + "x\n";
}
const std::string kBeforeTheValue = std::string(40, ' ');

// Blank lines up to offset, where the value begins, on the line of that
// number: at the buffer's size, the refill's first byte.
std::string value_at_a_refill(std::size_t offset) {
  std::string input = "1\n";
  input += std::string(offset - input.size(), '\n');
  return input + "2x 3\n";
}

const std::string kHundredLetters(100, 'x');

INSTANTIATE_TEST_SUITE_P(
    Values, FaultLocationTest,
    testing::Values(
        LocationCase{"a typo deep in a long input", long_input_with_a_typo(),
                     "PotenciasEntrada.txt:50:3: read 50, item 2: \"2x\" is not a number\n" +
                         shown(50, "3 2x", 2)},
        LocationCase{"after blank lines", "2\n\n\n2 3\n\n4 x\n",
                     "PotenciasEntrada.txt:6:3: read 3, item 2: \"x\" is not a number\n" +
                         shown(6, "4 x", 2)},
        LocationCase{"in a pair split over lines", "2\n2\n3\n4\n5x\n",
                     "PotenciasEntrada.txt:5:1: read 3, item 2: \"5x\" is not a number\n" +
                         shown(5, "5x", 0) + spanned_read_note(2, 2, 3, 1) + shown(3, "3", 0) +
                         help_for_a_missing_value(2)},
        LocationCase{"after CR LF lines", "2\r\n2 3\r\n4 x\r\n",
                     "PotenciasEntrada.txt:3:3: read 3, item 2: \"x\" is not a number\n" +
                         shown(3, "4 x", 2)},
        LocationCase{"after tabs, which move to the next stop of 8", "1\n\t2\tx\n",
                     "PotenciasEntrada.txt:2:17: read 2, item 2: \"x\" is not a number\n" +
                         shown(2, "        2       x", 16)},
        LocationCase{"a line longer than the input buffer", line_longer_than_the_buffer(),
                     "PotenciasEntrada.txt:2:" + std::to_string(kBuffer + 102) +
                         ": read 2, item 2: \"x\" is not a number\n" +
                         shown(2, "..." + kBeforeTheValue + "x", 43)},
        LocationCase{"a value at the first byte of a refill", value_at_a_refill(kBuffer),
                     "PotenciasEntrada.txt:" + std::to_string(kBuffer) +
                         ":1: read 2, item 1: \"2x\" is not a number\n" +
                         shown(kBuffer, "2x 3", 0)},
        LocationCase{"a value across a refill", value_at_a_refill(kBuffer - 1),
                     "PotenciasEntrada.txt:" + std::to_string(kBuffer - 1) +
                         ":1: read 2, item 1: \"2x\" is not a number\n" +
                         shown(kBuffer - 1, "2x 3", 0)},
        LocationCase{"a value and a line cut to their windows", "1\n" + kHundredLetters + "\n",
                     "PotenciasEntrada.txt:2:1: read 2, item 1: \"" +
                         kHundredLetters.substr(0, 40) + "...\" is not a number\n" +
                         shown(2, kHundredLetters.substr(0, 80) + "...", 0)},
        LocationCase{"a non-integer exponent", "1\n2 1.5\n",
                     "PotenciasEntrada.txt:2:3: read 2, item 2: \"1.5\" is not an integer: it has "
                     "a decimal point or an exponent letter\n" +
                         shown(2, "2 1.5", 2)},
        LocationCase{"an exponent beyond 32 bits", "2\n2 3\n2 2147483648\n",
                     "PotenciasEntrada.txt:3:3: read 3, item 2: \"2147483648\" is outside the "
                     "32-bit integer range\n" +
                         shown(3, "2 2147483648", 2)},
        LocationCase{"a copy beyond 32 bits", "1\n 2*1e10\n",
                     "PotenciasEntrada.txt:2:2: read 2, item 2: \"2*1e10\" is outside the 32-bit "
                     "integer range\n" +
                         shown(2, " 2*1e10", 1)},
        LocationCase{"a bad repeat factor", "1\n0*5 1\n",
                     "PotenciasEntrada.txt:2:1: read 2, item 1: \"0*5\" has a bad repeat factor: "
                     "it must be an unsigned integer of 1 or more\n" +
                         shown(2, "0*5 1", 0)},
        LocationCase{"an exponent field without digits, at a line's end", "1\n1.5E\n",
                     "PotenciasEntrada.txt:2:1: read 2, item 1: \"1.5E\" has an exponent part "
                     "without digits or beyond 99999999\n" +
                         shown(2, "1.5E", 0)},
        LocationCase{"a byte no editor shows, and a backslash", "1\n2 \x01\\\n",
                     "PotenciasEntrada.txt:2:3: read 2, item 2: \"\\x01\\\\\" is not a number\n" +
                         shown(2, "2 \\x01\\\\", 2)},
        // Escaped in the value's quotes alone.
        LocationCase{"a quote, which would end the value's quotes", "1\n2 3\"\n",
                     "PotenciasEntrada.txt:2:3: read 2, item 2: \"3\\\"\" is not a number\n" +
                         shown(2, "2 3\"", 2)},
        LocationCase{"a value at the input's end, without a line end", "1\n2 x",
                     "PotenciasEntrada.txt:2:3: read 2, item 2: \"x\" is not a number\n" +
                         shown(2, "2 x", 2)},
        LocationCase{
            "a value as long as the value shown", "1\n" + kHundredLetters.substr(0, 40) + "\n",
            "PotenciasEntrada.txt:2:1: read 2, item 1: \"" + kHundredLetters.substr(0, 40) +
                "\" is not a number\n" + shown(2, kHundredLetters.substr(0, 40), 0)},
        // Shown from 40 bytes before the value, at the tab, which moves from
        // column 5 to the stop at 8.
        LocationCase{"a line cut just before a tab", "1\n22222\t" + std::string(39, ' ') + "x\n",
                     "PotenciasEntrada.txt:2:48: read 2, item 2: \"x\" is not a number\n" +
                         shown(2, "..." + std::string(42, ' ') + "x", 45)},
        LocationCase{"an exponent field that a slash ends", "1\n1.5E/\n",
                     "PotenciasEntrada.txt:2:1: read 2, item 1: \"1.5E\" has an exponent part "
                     "without digits or beyond 99999999\n" +
                         shown(2, "1.5E/", 0)},
        // Shown as 88 columns of blanks: the value and the caret stay.
        LocationCase{"a value after 80 and more columns of tabs",
                     "1\n2" + std::string(11, '\t') + "x\n",
                     "PotenciasEntrada.txt:2:89: read 2, item 2: \"x\" is not a number\n" +
                         shown(2, "2" + std::string(87, ' ') + "x", 88)},
        // 2^64 + 1: as 64 bits it would wrap to 1.
        LocationCase{"an exponent that wraps 64 bits", "1\n1e18446744073709551617 2\n",
                     "PotenciasEntrada.txt:2:1: read 2, item 1: \"1e18446744073709551617\" has an "
                     "exponent part without digits or beyond 99999999\n" +
                         shown(2, "1e18446744073709551617 2", 0)},
        // The failure is found once the blanks after the value are taken.
        LocationCase{"an exponent beyond 32 bits before blanks past a refill",
                     "1\n2 2147483648" + std::string(kBuffer + 10, ' ') + "\n",
                     "PotenciasEntrada.txt:2:3: read 2, item 2: \"2147483648\" is outside the "
                     "32-bit integer range\n" +
                         shown(2, "2 2147483648" + std::string(68, ' ') + "...", 2)}));

INSTANTIATE_TEST_SUITE_P(
    Ends, FaultLocationTest,
    testing::Values(
        LocationCase{"a count larger than the pairs", "3\n2 3\n4 2\n",
                     "PotenciasEntrada.txt:3: read 4 met the end of the input after 0 items; it "
                     "began at the end, after line 3\n" +
                         kNoReadSpannedLines},
        LocationCase{"a missing exponent that pulls in the next line", "2\n2\n3 4\n",
                     "PotenciasEntrada.txt:3: read 3 met the end of the input after 0 items; it "
                     "began at the end, after line 3\n" +
                         spanned_read_note(2, 2, 3, 1) + shown(3, "3 4", 0) +
                         help_for_a_missing_value(2)},
        // Read 2 takes one line's value and a slash from the next: read 3
        // is on line 4, the line count less the slash's line.
        LocationCase{"a slash on a later line before the READ that spans", "3\n2\n/\n5\n6 1\n",
                     "PotenciasEntrada.txt:5: read 4 met the end of the input after 0 items; it "
                     "began at the end, after line 5\n" +
                         spanned_read_note(3, 4, 5, 1) + shown(5, "6 1", 0) +
                         help_for_a_missing_value(4)},
        // An empty line holds no READ's values: read 2 began on line 3.
        LocationCase{"an empty line before the READ that spans lines", "3\n\n2\n3\n4 5\n",
                     "PotenciasEntrada.txt:5: read 4 met the end of the input after 0 items; it "
                     "began at the end, after line 5\n" +
                         spanned_read_note(2, 3, 4, 1) + shown(4, "3", 0) +
                         help_for_a_missing_value(3)},
        // The comma and the CR LF after it are the record's: read 3 began
        // at the end.
        LocationCase{"a comma before CR LF at the input's end", "2\r\n2 3,\r\n",
                     "PotenciasEntrada.txt:2: read 3 met the end of the input after 0 items; it "
                     "began at the end, after line 2\n" +
                         kNoReadSpannedLines},
        LocationCase{"a READ that began on an earlier line", "2\n2 3\n4\n\n",
                     "PotenciasEntrada.txt:4: read 3 met the end of the input after 1 item; it "
                     "began on line 3\n" +
                         short_line_note(3, 3, 1, "4")},
        LocationCase{"the last line without its end", "2\n2 3",
                     "PotenciasEntrada.txt:2: read 3 met the end of the input after 0 items; it "
                     "began at the end, after line 2\n" +
                         kNoReadSpannedLines},
        LocationCase{"an empty input", "",
                     "PotenciasEntrada.txt:1: read 1 met the end of the input after 0 items; the "
                     "input is empty\n"},
        LocationCase{"blank lines across a refill", "2\n2 3\n5" + std::string(kBuffer, '\n'),
                     "PotenciasEntrada.txt:" + std::to_string(kBuffer + 2) +
                         ": read 3 met the end of the input after 1 item; it began on line 3\n" +
                         short_line_note(3, 3, 1, "5")}));

// Blank lines, blanks and tabs in every order and at every alignment: the
// report counts the lines and moves a tab to the next stop of 8 wherever
// the bytes fall.
TEST(FaultLocationBlanksTest, CountsLinesAndColumnsWhereverTheBytesFall) {
  std::mt19937 random(38);
  const char kBlanks[] = {' ', '\t', '\t', '\r'};
  auto blanks = [&](int most, bool with_carriage_returns) {
    std::string text(std::uniform_int_distribution<int>(0, most)(random), ' ');
    for (char &c : text)
      c = kBlanks[std::uniform_int_distribution<int>(0, with_carriage_returns ? 3 : 2)(random)];
    return text;
  };
  for (int run = 0; run < 64; ++run) {
    const int blank_lines = std::uniform_int_distribution<int>(0, 30)(random);
    std::string input = "1\n";
    for (int line = 0; line < blank_lines; ++line)
      input += blanks(20, true) + "\n";
    const std::string before = blanks(39, false);
    input += before + "x\n";
    std::size_t column = 0;
    for (char c : before)
      column = c == '\t' ? (column / 8 + 1) * 8 : column + 1;
    const std::size_t line = 2 + blank_lines;
    std::string shown_before;
    for (char c : before)
      shown_before += c == '\t' ? std::string(8 - shown_before.size() % 8, ' ') : " ";
    SCOPED_TRACE(testing::PrintToString(input));
    expect_location({"blanks", input,
                     "PotenciasEntrada.txt:" + std::to_string(line) + ":" +
                         std::to_string(column + 1) + ": read 2, item 1: \"x\" is not a number\n" +
                         shown(line, shown_before + "x", column)});
  }
}

// On Windows a Ctrl+Z ends the input, for good, and nothing after it is
// shown; elsewhere it is a byte of a value.
struct CtrlZCase {
  const char *what;
  std::string input;
  std::string on_windows;
  std::string elsewhere;
};

void PrintTo(const CtrlZCase &c, std::ostream *out) { *out << c.what; }

class FaultLocationCtrlZTest : public testing::TestWithParam<CtrlZCase> {};

TEST_P(FaultLocationCtrlZTest, EndsTheInputOnlyOnWindows) {
  const CtrlZCase &c = GetParam();
  expect_location(LocationCase{
      c.what, c.input, testing_support::input_ends_at_ctrl_z() ? c.on_windows : c.elsewhere});
}

INSTANTIATE_TEST_SUITE_P(
    CtrlZ, FaultLocationCtrlZTest,
    testing::Values(
        CtrlZCase{"before a line",
                  "2\r\n2 3\r\n\x1a"
                  "4 5\r\n",
                  "PotenciasEntrada.txt:2: read 3 met the end of the input after 0 items; it "
                  "began at the end, after line 2\n" +
                      testing_support::ctrl_z_ends_the_input(3, 1),
                  "PotenciasEntrada.txt:3:1: read 3, item 1: \"\\x1A4\" is not a number\n" +
                      shown(3, "\\x1A4 5", 0) + testing_support::kCtrlZInTheValue},
        // The value fails before the Ctrl+Z is read; reading it again stops
        // there too.
        CtrlZCase{"right after a value",
                  "1\r\n2x\x1a"
                  "45\r\n",
                  "PotenciasEntrada.txt:2:1: read 2, item 1: \"2x\" is not a number\n" +
                      shown(2, "2x", 0),
                  "PotenciasEntrada.txt:2:1: read 2, item 1: \"2x\\x1A45\" is not a number\n" +
                      shown(2, "2x\\x1A45", 0) + testing_support::kCtrlZInTheValue},
        // In the first buffer, with a pair after the second's start: the
        // refill after the Ctrl+Z reads nothing more.
        CtrlZCase{"before a pair past a refill",
                  "2\r\n2 3\r\n\x1a" + std::string(kBuffer, '\n') + "4 5\r\n",
                  "PotenciasEntrada.txt:2: read 3 met the end of the input after 0 items; it "
                  "began at the end, after line 2\n" +
                      testing_support::ctrl_z_ends_the_input(3, 1),
                  "PotenciasEntrada.txt:3:1: read 3, item 1: \"\\x1A\" is not a number\n" +
                      shown(3, "\\x1A", 0) + testing_support::kCtrlZInTheValue}));

// The report reads the input again as the READs read it, a buffer a call,
// and once over for all the places it shows: here the value, the READ
// that spans lines and where that READ began, a million line ends before
// its first value.
TEST(FaultLocationReadBackTest, ReadsTheInputAgainInAFewCalls) {
  if (const char *why = testing_support::missing(testing_support::Feature::TracedSystemCalls))
    GTEST_SKIP() << why;
  ScratchDir dir;
  const std::string input = "2\n" + std::string(1000000, '\n') + "2\n3\n4 x\n";
  dir.write(kInput, input);
  const std::string traced_input = testing_support::canonical_path(dir.file(kInput));
  testing_support::RunOptions options;
  options.in_child = testing_support::ask_to_be_traced;
  long reads = 0;
  auto count = [&](pid_t, const testing_support::TracedCall &call) {
    reads += call.kind == testing_support::FileCall::Read && call.file == traced_input ? 1 : 0;
    return false;
  };
  testing_support::Tracing tracing;
  const RunResult result =
      testing_support::run_traced(programs().powers, dir, options, count, tracing);
  if (tracing == testing_support::Tracing::Unavailable)
    GTEST_SKIP() << "nothing can be traced here";
  EXPECT_EQ(after_the_lately_line(result.standard_error),
            testing_support::located_in(
                dir.path(), "PotenciasEntrada.txt:1000004:3: read 3, item 2: \"x\" is not a "
                            "number\n" +
                                shown(1000004, "4 x", 2) +
                                spanned_read_note(2, 1000002, 1000003, 1) + shown(1000003, "3", 0) +
                                help_for_a_missing_value(1000002)));
  // Once to read it, once to read it again, and the lines shown.
  const long buffers = static_cast<long>((input.size() + kBuffer - 1) / kBuffer);
  EXPECT_LE(reads, 2 * buffers + 8) << "buffers: " << buffers;
}

// A pipe cannot be read again: the report shows what the run-time's buffer
// still holds, all of a small input, the value alone of a large one.
TEST(FaultLocationPipeTest, ShowsWhatTheBufferHolds) {
  if (const char *why = testing_support::missing(testing_support::Feature::FifoAsInput))
    GTEST_SKIP() << why;
  struct Case {
    std::string input;
    std::string location;
    // Bytes of a first write that the reader takes whole before any more
    // come, so that its buffer begins after them; 0: none.
    std::size_t first_write = 0;
  };
  // The value two bytes past a PIPE_BUF boundary.
  const std::string blank_lines(kBuffer, '\n');
  // The value at the first byte of the buffer, after a first read of 4096.
  const std::string value_after_4096 = "2\n" + std::string(4092, '\n') + "2 x\n";
  const Case cases[] = {
      {"2\n2 3\n4 x\n",
       "PotenciasEntrada.txt:3:3: read 3, item 2: \"x\" is not a number\n" + shown(3, "4 x", 2)},
      {"2\n" + blank_lines + "2 x\n",
       "PotenciasEntrada.txt: read 2, item 2: \"x\" is not a number\n"},
      {value_after_4096, "PotenciasEntrada.txt: read 2, item 2: \"x\" is not a number\n", 4096},
  };
  for (const Case &c : cases) {
    ScratchDir dir;
    ASSERT_EQ(mkfifo(dir.file(kInput).c_str(), 0644), 0);
    std::thread writer([&] {
      const int fd = open(dir.file(kInput).c_str(), O_WRONLY);
      if (fd < 0)
        return;
      // Writes of PIPE_BUF bytes reach the reader whole, so that its
      // buffer never begins between the value and the blank before it. The
      // program fails at the fault and closes the pipe: a write after it
      // fails, which is all right.
      std::size_t at = 0;
      if (c.first_write > 0) {
        if (write(fd, c.input.data(), c.first_write) != static_cast<ssize_t>(c.first_write)) {
          close(fd);
          return;
        }
        // Until the reader has taken them.
        int left = 0;
        while (ioctl(fd, FIONREAD, &left) == 0 && left > 0)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        at = c.first_write;
      }
      for (; at < c.input.size(); at += PIPE_BUF) {
        const std::size_t part = std::min<std::size_t>(PIPE_BUF, c.input.size() - at);
        if (write(fd, c.input.data() + at, part) != static_cast<ssize_t>(part))
          break;
      }
      close(fd);
    });
    RunResult result = testing_support::run_program(programs().powers, dir.path());
    writer.join();
    EXPECT_EQ(after_the_lately_line(result.standard_error),
              testing_support::located_in(dir.path(), c.location));
  }
}

// A folder's name is a user's to choose: a line end in it must not start
// a line that passes for a location, nor an escape reach the terminal.
TEST(FaultLocationPathTest, ShowsControlBytesOfThePathEscaped) {
  if (programs().platform == testing_support::Platform::Windows)
    GTEST_SKIP() << "Windows takes no control byte in a file name";
  ScratchDir dir;
  const std::string forged = "a\nPotenciasEntrada.txt:1:1: note: \x1b[2J";
  const std::string folder = dir.path() + "/" + forged;
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0) << std::strerror(errno);
  const int fd = open((folder + "/" + kInput).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  ASSERT_GE(fd, 0);
  const std::string input = "1\n2 x\n";
  ASSERT_EQ(write(fd, input.data(), input.size()), static_cast<ssize_t>(input.size()));
  close(fd);
  RunResult result = testing_support::run_program(programs().powers, folder);
  EXPECT_EQ(result.ending, Ending::Abnormal) << result.describe();
  EXPECT_EQ(after_the_lately_line(result.standard_error),
            testing_support::full_path(dir.path(), "") +
                "a\\x0APotenciasEntrada.txt:1:1: note: \\x1B[2J/PotenciasEntrada.txt:2:3: read 2, "
                "item 2: \"x\" is not a number\n" +
                shown(2, "2 x", 2));
}

// Two paths cut to 1024 bytes and two lines of tabs shown as blanks: a
// report of more than 4096 bytes, which must reach standard error whole.
TEST(FaultLocationPathTest, WritesAReportLongerThan4096BytesWhole) {
  if (programs().platform == testing_support::Platform::Windows)
    GTEST_SKIP() << "Windows takes no current directory past 260 bytes";
  ScratchDir dir;
  std::string folder = dir.path();
  while (folder.size() < 1200) {
    folder += "/" + std::string(200, 'd');
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0) << std::strerror(errno);
  }
  const std::string tabs(40, '\t');
  const std::string input = "2\n" + tabs + "2\n" + tabs + "3" + tabs.substr(1) + "\n" + tabs + "x" +
                            tabs.substr(1) + "\n";
  const int fd = open((folder + "/" + kInput).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, input.data(), input.size()), static_cast<ssize_t>(input.size()));
  close(fd);
  RunResult result = testing_support::run_program(programs().powers, folder);
  EXPECT_EQ(result.ending, Ending::Abnormal) << result.describe();
  const std::string path = testing_support::full_path(folder, kInput);
  const std::string name = path.substr(0, 510) + "..." + path.substr(path.size() - 511);
  // The value at column 321; the tabs after it reach column 632.
  auto line = [](const std::string &value) {
    return std::string(320, ' ') + value + std::string(311, ' ');
  };
  EXPECT_GT(result.standard_error.size(), 4096u);
  EXPECT_EQ(after_the_lately_line(result.standard_error),
            name + ":4:321: read 3, item 1: \"x\" is not a number\n" + shown(4, line("x"), 320) +
                name + spanned_read_note(2, 2, 3, 321).substr(std::strlen(kInput)) +
                shown(3, line("3"), 320) + help_for_a_missing_value(2));
}

// An input past 4 GiB, sparse so that it takes no room on disk: the rest of
// the first pair's line is a hole of NULs, which that READ's end skips, and
// the fault is on the next line, past the offsets that 32 bits hold.
TEST(FaultLocationLargeFileTest, LocatesAFaultPast4GiB) {
  ScratchDir dir;
  const std::string head = "2\n2 3 ";
  const std::string tail = "\n2 x\n";
  const off_t tail_offset = (off_t{1} << 32) + 5;
  const int fd = open(dir.file(kInput).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  ASSERT_GE(fd, 0);
  const bool written =
      write(fd, head.data(), head.size()) == static_cast<ssize_t>(head.size()) &&
      pwrite(fd, tail.data(), tail.size(), tail_offset) == static_cast<ssize_t>(tail.size());
  const int error = errno;
  close(fd);
  if (!written && error == EFBIG)
    GTEST_SKIP() << "the scratch directory's file system holds no file past 4 GiB";
  ASSERT_TRUE(written) << std::strerror(error);
  RunResult result = testing_support::run_program(programs().powers, dir.path());
  EXPECT_EQ(result.ending, Ending::Abnormal) << result.describe();
  EXPECT_EQ(after_the_lately_line(result.standard_error),
            testing_support::located_in(
                dir.path(), "PotenciasEntrada.txt:3:3: read 3, item 2: \"x\" is not a number\n" +
                                shown(3, "2 x", 2)));
  EXPECT_EQ(dir.read(testing_support::kPowersOutput.name), testing_support::records("  8.\n"));
}

// An input changed while the run reads it: the report notices that the file
// is not the version it read, says so, and shows only what the run-time's
// buffer still holds. Traced, so that the change comes just as the first
// read of the input returns.

struct ChangedInputCase {
  const char *what;
  std::string input;
  std::function<void(const std::string &path)> change;
  std::string location;
};

void PrintTo(const ChangedInputCase &c, std::ostream *out) { *out << c.what; }

class FaultLocationChangedInputTest : public testing::TestWithParam<ChangedInputCase> {};

// The input's times of access and last write before the run.
const timespec kLongAgo[2] = {{946684800, 0}, {946684800, 0}};

TEST_P(FaultLocationChangedInputTest, ShowsOnlyWhatTheBufferHolds) {
  const ChangedInputCase &c = GetParam();
  if (const char *why = testing_support::missing(testing_support::Feature::TracedSystemCalls))
    GTEST_SKIP() << why;
  // Early in a second, so that the file is made, read and edited within
  // it: a comparison of whole seconds sees no change.
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  if (now.tv_nsec > 700000000)
    std::this_thread::sleep_for(std::chrono::nanoseconds(1000000000 - now.tv_nsec));
  ScratchDir dir;
  dir.write(kInput, c.input);
  const std::string input = dir.file(kInput);
  // Long ago, so that a change now has a time of its own.
  ASSERT_EQ(utimensat(AT_FDCWD, input.c_str(), kLongAgo, 0), 0);
  const std::string traced_input = testing_support::canonical_path(input);
  testing_support::RunOptions options;
  options.in_child = testing_support::ask_to_be_traced;
  auto strike = [&](pid_t, const testing_support::TracedCall &call) {
    if (call.kind != testing_support::FileCall::Read || call.file != traced_input)
      return false;
    c.change(input);
    return true;
  };
  std::optional<RunResult> ran;
  testing_support::run_traced_in_test(programs().powers, dir, options, strike,
                                      "no read of the input", ran);
  if (!ran)
    return;
  EXPECT_EQ(ran->ending, Ending::Abnormal) << ran->describe();
  EXPECT_EQ(after_the_lately_line(ran->standard_error),
            testing_support::located_in(dir.path(), c.location));
}

const std::string kChangedNote =
    "note: the input changed during the run (its size or the time of its last change is not "
    "what it was), so that only what the run-time still holds of it is shown\n"
    "help: leave the input as it is while a run reads it, then run again\n";

// A count, a pair, then blank lines past the first buffer and the typo:
// the edit turns the blank lines that the buffer held into blanks, so that
// the file read again would put the typo on line 4.
std::string typo_after_blank_lines() { return "2\n2 3\n" + std::string(kBuffer, '\n') + "4 x\n"; }

void blank_lines_to_blanks(const std::string &path) {
  const int fd = open(path.c_str(), O_WRONLY);
  const std::string blanks(kBuffer - 6, ' ');
  if (fd < 0 || pwrite(fd, blanks.data(), blanks.size(), 6) != static_cast<ssize_t>(blanks.size()))
    ADD_FAILURE() << "cannot edit " << path;
  close(fd);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, FaultLocationChangedInputTest,
    testing::Values(
        // All of it in the buffer: the place and the line are still known.
        ChangedInputCase{"truncated", "2\n2 3\n4 x\n",
                         [](const std::string &path) {
                           if (truncate(path.c_str(), 0) != 0)
                             ADD_FAILURE() << "cannot truncate " << path;
                         },
                         "PotenciasEntrada.txt:3:3: read 3, item 2: \"x\" is not a number\n" +
                             shown(3, "4 x", 2) + kChangedNote},
        // The buffer holds the value, not the lines before it.
        ChangedInputCase{"edited in place", typo_after_blank_lines(), blank_lines_to_blanks,
                         "PotenciasEntrada.txt: read 3, item 2: \"x\" is not a number\n" +
                             kChangedNote},
        // As touch -r does: the size and the time of the last write are
        // what they were.
        ChangedInputCase{"edited in place, its time put back", typo_after_blank_lines(),
                         [](const std::string &path) {
                           blank_lines_to_blanks(path);
                           if (utimensat(AT_FDCWD, path.c_str(), kLongAgo, 0) != 0)
                             ADD_FAILURE() << "cannot set the times of " << path;
                         },
                         "PotenciasEntrada.txt: read 3, item 2: \"x\" is not a number\n" +
                             kChangedNote},
        // Within the second of the last write's time before.
        ChangedInputCase{
            "edited in place within a second", typo_after_blank_lines(),
            [](const std::string &path) {
              blank_lines_to_blanks(path);
              const timespec half_a_second_on[2] = {kLongAgo[0], {kLongAgo[1].tv_sec, 500000000}};
              if (utimensat(AT_FDCWD, path.c_str(), half_a_second_on, 0) != 0)
                ADD_FAILURE() << "cannot set the times of " << path;
            },
            "PotenciasEntrada.txt: read 3, item 2: \"x\" is not a number\n" + kChangedNote}));

} // namespace
