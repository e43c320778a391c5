// An end of the input, once met, is final: what a terminal or a growing file
// gives after it is never read, least of all joined to a number it cut.
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <termios.h>
#include <unistd.h>

#include "fault_setup.h"
#include "tracer.h"

namespace {

using namespace fault_setup;
using namespace testing_support;

// gives after it is never read, least of all joined to a number it cut.

struct EndOfInputCase {
  const char *what;
  std::string before_the_end; // all there is when the program meets the end
  std::string after_the_end;
  std::string output; // each of these ends through "list in: end of file"
};

void PrintTo(const EndOfInputCase &c, std::ostream *out) { *out << c.what; }

class EndOfInputTest : public testing::TestWithParam<EndOfInputCase> {};

void expect_end_of_file(const EndOfInputCase &c, const RunResult &result, const ScratchDir &dir) {
  EXPECT_EQ(result.ending, Ending::Abnormal) << result.describe();
  EXPECT_EQ(result.first_error_line(), "list in: end of file");
  EXPECT_EQ(dir.read(kOutput), records(c.output));
}

struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0)
      close(fd);
  }
};

TEST_P(EndOfInputTest, OnATerminal) {
  if (const char *why = missing(Feature::TerminalAsInput))
    GTEST_SKIP() << why;
  const EndOfInputCase &c = GetParam();
  Descriptor master{posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)};
  ASSERT_GE(master.fd, 0);
  ASSERT_EQ(grantpt(master.fd), 0);
  ASSERT_EQ(unlockpt(master.fd), 0);
  const std::string terminal_name = ptsname(master.fd);
  Descriptor terminal{open(terminal_name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)};
  ASSERT_GE(terminal.fd, 0);
  termios mode;
  ASSERT_EQ(tcgetattr(terminal.fd, &mode), 0);
  mode.c_lflag |= ICANON;
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  ASSERT_EQ(tcsetattr(terminal.fd, TCSANOW, &mode), 0);
  // In canonical mode a read takes at most one line, and the end-of-file
  // character hands out what was typed before it; alone, it is a read of
  // nothing, the end. So everything can be typed ahead, and the program
  // still meets the end between the two parts.
  const std::string end_of_file(1, static_cast<char>(mode.c_cc[VEOF]));
  std::string typed = c.before_the_end;
  if (!typed.ends_with("\n"))
    typed += end_of_file;
  typed += end_of_file + c.after_the_end;
  ASSERT_EQ(write(master.fd, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));

  ScratchDir dir;
  ASSERT_EQ(symlink(terminal_name.c_str(), dir.file(kInput).c_str()), 0);
  RunResult result = testing_support::run_program(programs().powers, dir.path());
  expect_end_of_file(c, result, dir);
}

TEST_P(EndOfInputTest, InAGrowingFile) {
  if (const char *why = missing(Feature::TracedSystemCalls))
    GTEST_SKIP() << why;
  const EndOfInputCase &c = GetParam();
  ScratchDir dir;
  dir.write(kInput, c.before_the_end);
  const std::string input = canonical_path(dir.file(kInput));
  RunOptions options;
  options.in_child = ask_to_be_traced;
  // At the read that meets the end, the input grows.
  auto append_at_the_end = [&](pid_t, const TracedCall &call) {
    if (call.kind != FileCall::Read || call.file != input || call.result != 0)
      return false;
    std::ofstream(dir.file(kInput), std::ios::binary | std::ios::app) << c.after_the_end;
    return true;
  };
  std::optional<RunResult> ran;
  run_traced_in_test(programs().powers, dir, options, append_at_the_end,
                     "the program never read at the end of its input", ran);
  if (ran)
    expect_end_of_file(c, *ran, dir);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EndOfInputTest,
    testing::Values(EndOfInputCase{"a base cut by the end", "1\n1", "2 3\n", ""},
                    EndOfInputCase{"a base with a point cut", "1\n1.00", "01 3\n", ""},
                    EndOfInputCase{"the end after a base and a blank", "1\n2 ", "3\n", ""},
                    EndOfInputCase{"the end at a line's end", "2\n2 3\n", "3 2\n", "  8.\n"},
                    EndOfInputCase{"the end in the second pair", "2\n2 3\n2", " 4\n", "  8.\n"}));

} // namespace
