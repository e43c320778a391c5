// The fatal path, in process: its report, the files it closes, the guard
// against a second failure.
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include "fatal/fatal.h"
#include "in_process_run.h"
#include "runtime.h"
#include "state/statement_state.h"
#include "units/units.h"

namespace {

using testing_support::End;
using testing_support::Outcome;

class FatalTest : public testing::Test {
protected:
  void SetUp() override {
    f_init();
    char pattern[] = "/tmp/tables-fatal-XXXXXX";
    directory_ = mkdtemp(pattern);
    ASSERT_EQ(chdir(directory_.c_str()), 0);
  }
  void TearDown() override {
    rt::close_all_units();
    rt::statement_state() = rt::StatementState{};
    unlink((directory_ + "/out.txt").c_str());
    unlink((directory_ + "/in.txt").c_str());
    rmdir(directory_.c_str());
  }
  testing_support::InProcessRun in_process_;
  std::string directory_;
};

TEST_F(FatalTest, ReportNamesTheUnitAndClosesItsFile) {
  char name[] = "out.txt";
  char status[] = "NEW";
  olist open = {0, 3, name, 7, status, nullptr, nullptr, 0, nullptr};
  f_open(&open);
  int fd = rt::unit_at(3)->fd;
  cilist write = {0, 3, 0, nullptr, 0};
  s_wsle(&write);
  const Outcome outcome =
      in_process_.run([] { rt::fatal("write end", "No space left on device"); });
  ASSERT_EQ(outcome.end, End::Crashed);
  EXPECT_EQ(outcome.report, "write end: No space left on device\n"
                            "apparent state: unit 3 named out.txt\n"
                            "last format: list io\n"
                            "lately writing sequential formatted external IO\n");
  EXPECT_FALSE(rt::unit_at(3)->connected);
  EXPECT_EQ(fcntl(fd, F_GETFD), -1) << "descriptor still open";
}

TEST_F(FatalTest, OpenFailureReportsNoTransfer) {
  char name[] = "missing.txt";
  char status[] = "OLD";
  olist open = {0, 1, name, 11, status, nullptr, nullptr, 0, nullptr};
  const Outcome outcome = in_process_.run([&open] { f_open(&open); });
  ASSERT_EQ(outcome.end, End::Crashed);
  EXPECT_EQ(outcome.report, "open: No such file or directory\n"
                            "apparent state: unit 1 named missing.txt\n" +
                                directory_ + "/missing.txt: cannot open it for reading\n");
}

// A name of any length, which only the run-time's interface can give, is
// shortened in the middle wherever the report shows it, so that the report
// keeps the reason and every line end: at most 1024 bytes, its first 510,
// "..." and its last 511.
TEST_F(FatalTest, LongNameIsShortenedInTheMiddle) {
  std::string name(3000, 'n');
  name += ".txt";
  char status[] = "OLD";
  olist open = {0,       1, name.data(), static_cast<ftnlen>(name.size()), status, nullptr,
                nullptr, 0, nullptr};
  auto shown = [](const std::string &text) {
    return text.substr(0, 510) + "..." + text.substr(text.size() - 511);
  };
  const Outcome outcome = in_process_.run([&open] { f_open(&open); });
  ASSERT_EQ(outcome.end, End::Crashed);
  EXPECT_EQ(outcome.report, "open: File name too long\n"
                            "apparent state: unit 1 named " +
                                shown(name) + "\n" + shown(directory_ + "/" + name) +
                                ": cannot open it for reading\n");
}

// A name as a report shows it: its control bytes as \xHH, so that it can
// neither break the report's lines nor reach a terminal as a control; its
// letters and backslashes as they are; past 1024 bytes shown, cut in the
// middle to its first 510 and last 511 at most, never inside a UTF-8
// character or an escape.
TEST(ReportTextTest, ShowsANameEscapedAndCutBetweenCharacters) {
  const std::string e_acute = "\xC3\xA9";
  auto times = [](const std::string &part, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
      text += part;
    return text;
  };
  const std::string exactly_1024(1024, 'n');
  const std::string longer = std::string(1025, 'n') + ".txt";
  const struct {
    std::string name;
    std::string shown;
  } cases[] = {
      {"/tmp/a\nPotenciasEntrada.txt:1:1: \x1b[31mred\x7f",
       "/tmp/a\\x0APotenciasEntrada.txt:1:1: \\x1B[31mred\\x7F"},
      {"C:\\tabelas\\Jos" + e_acute + "\\\"x\"", "C:\\tabelas\\Jos" + e_acute + "\\\"x\""},
      {exactly_1024, exactly_1024},
      {longer, longer.substr(0, 510) + "..." + longer.substr(longer.size() - 511)},
      // Byte 510 and the 511th from the end each continue a character.
      {"a" + times(e_acute, 600), "a" + times(e_acute, 254) + "..." + times(e_acute, 255)},
      // 1200 bytes shown: 127 escapes a side.
      {std::string(300, '\n'), times("\\x0A", 127) + "..." + times("\\x0A", 127)},
      {std::string(256, '\t'), times("\\x09", 256)},
  };
  for (const auto &c : cases) {
    rt::ReportText report;
    report.add_name(c.name.c_str());
    EXPECT_EQ(std::string(report.text(), report.length()), c.shown) << c.name.substr(0, 40);
  }
}

// Past its room, the text stops with a mark and a line end, whatever was
// being added.
TEST(ReportTextTest, FullEndsInAMarkAndALineEnd) {
  rt::ReportText report;
  report.add("reason\n");
  const std::string line(10000, 'x');
  report.add(line.c_str());
  report.add("\n");
  const std::string text(report.text(), report.length());
  EXPECT_TRUE(text.starts_with("reason\nxxx")) << text.substr(0, 20);
  EXPECT_TRUE(text.ends_with("xxx...\n")) << text.substr(text.size() - 20);
  EXPECT_LT(text.size(), line.size());
}

// A close that fails says how many whole records the file holds: here its
// descriptor was closed behind the run-time's back after two WRITEs.
TEST_F(FatalTest, FailedCloseCountsTheWholeRecords) {
  char name[] = "out.txt";
  char status[] = "NEW";
  olist open = {0, 3, name, 7, status, nullptr, nullptr, 0, nullptr};
  cilist write = {0, 3, 0, nullptr, 0};
  ftnint type = TYINT;
  ftnint count = 1;
  integer value = 7;
  cllist close_unit = {0, 3, nullptr};
  const Outcome outcome = in_process_.run([&] {
    f_open(&open);
    for (int record = 0; record < 2; ++record) {
      s_wsle(&write);
      do_lio(&type, &count, reinterpret_cast<char *>(&value), sizeof value);
      e_wsle();
    }
    close(rt::unit_at(3)->fd);
    f_clos(&close_unit);
  });
  ASSERT_EQ(outcome.end, End::Crashed);
  EXPECT_EQ(outcome.report, "close: Bad file descriptor\n"
                            "apparent state: unit 3 named out.txt\n"
                            "last format: list io\n"
                            "lately writing sequential formatted external IO\n"
                            "out.txt: 2 whole records written before the failure\n");
}

// A statement's start checks its unit, also where a statement before on it
// passed: after a CLOSE and after the close of every file by a failure.
TEST_F(FatalTest, StatementStartChecksItsUnit) {
  {
    FILE *input = std::fopen("in.txt", "w");
    ASSERT_NE(input, nullptr);
    std::fputs("1 2\n3 4\n", input);
    std::fclose(input);
  }
  static char in_name[] = "in.txt";
  static char out_name[] = "out.txt";
  static char old_status[] = "OLD";
  static char new_status[] = "NEW";
  static olist open_in = {0, 1, in_name, 6, old_status, nullptr, nullptr, 0, nullptr};
  static olist open_out = {0, 2, out_name, 7, new_status, nullptr, nullptr, 0, nullptr};
  static cilist on_in = {0, 1, 0, nullptr, 0};
  static cilist on_out = {0, 2, 0, nullptr, 0};
  static cllist close_in = {0, 1, nullptr};
  static cllist close_out = {0, 2, nullptr};
  static cilist on_illegal = {0, 100, 0, nullptr, 0};
  static cilist on_unopened = {0, 4, 0, nullptr, 0};
  using Statements = void (*)();
  const struct {
    Statements statements;
    const char *first_line;
  } cases[] = {
      {[] { s_rsle(&on_illegal); }, "read start: illegal unit number"},
      {[] { s_wsle(&on_illegal); }, "write start: illegal unit number"},
      {[] { s_rsle(&on_unopened); }, "read start: unit not connected"},
      {[] { s_wsle(&on_unopened); }, "write start: unit not connected"},
      {[] {
         f_open(&open_out);
         s_rsle(&on_out);
       },
       "read start: unit not open for reading"},
      {[] {
         f_open(&open_in);
         s_wsle(&on_in);
       },
       "write start: unit not open for writing"},
      {[] {
         f_open(&open_in);
         s_rsle(&on_in);
         e_rsle();
         f_clos(&close_in);
         s_rsle(&on_in);
       },
       "read start: unit not connected"},
      {[] {
         f_open(&open_out);
         s_wsle(&on_out);
         e_wsle();
         f_clos(&close_out);
         s_wsle(&on_out);
       },
       "write start: unit not connected"},
  };
  for (const auto &c : cases) {
    unlink("out.txt");
    const Outcome outcome = in_process_.run(c.statements);
    ASSERT_EQ(outcome.end, End::Crashed) << c.first_line;
    EXPECT_EQ(outcome.report.substr(0, outcome.report.find('\n')), c.first_line);
    rt::close_all_units();
  }

  // Both units ready, then closed by a failure: neither takes a statement
  // until it is opened again.
  unlink("out.txt");
  Outcome outcome = in_process_.run([] {
    f_open(&open_in);
    f_open(&open_out);
    s_rsle(&on_in);
    e_rsle();
    s_wsle(&on_out);
    e_wsle();
    rt::fatal("first", "failure");
  });
  ASSERT_EQ(outcome.end, End::Crashed);
  outcome = in_process_.run([] { s_rsle(&on_in); });
  EXPECT_EQ(outcome.report.substr(0, outcome.report.find('\n')), "read start: unit not connected");
  outcome = in_process_.run([] { s_wsle(&on_out); });
  EXPECT_EQ(outcome.report.substr(0, outcome.report.find('\n')), "write start: unit not connected");
  outcome = in_process_.run([] {
    f_open(&open_in);
    s_rsle(&on_in);
    e_rsle();
  });
  EXPECT_EQ(outcome.end, End::Returned) << outcome.report;
}

// A failure while the first one closes the files aborts at once, even with
// a crash handler installed: here the descriptor was closed behind the
// run-time's back.
using FatalWhileClosingDeathTest = FatalTest;

TEST_F(FatalWhileClosingDeathTest, AbortsAtOnce) {
  auto fail_twice = [] {
    char name[] = "out.txt";
    char status[] = "NEW";
    olist open = {0, 3, name, 7, status, nullptr, nullptr, 0, nullptr};
    f_open(&open);
    close(rt::unit_at(3)->fd);
    rt::fatal("first", "failure");
  };
  EXPECT_EXIT(fail_twice(), testing::KilledBySignal(SIGABRT),
              "^first: failure\n"
              "apparent state: unit 3 named out.txt\n"
              "\\(libf2c f__fatal already called, aborting.\\)\n$");
}

// The report's memory is static: made on a stack of two pages with nothing
// mapped below them, it is whole. The report's buffer alone is four times
// what a small stack leaves a fault.
using FatalOnASmallStackDeathTest = FatalTest;

constexpr std::size_t kSmallStack = 8192;

void open_a_missing_file() {
  rt::set_crash_handler([](const char *, std::size_t) { _exit(0); });
  char name[] = "missing.txt";
  char status[] = "OLD";
  olist open = {0, 1, name, 11, status, nullptr, nullptr, 0, nullptr};
  f_open(&open);
  _exit(1);
}

void report_on_a_small_stack() {
  const long page = sysconf(_SC_PAGESIZE);
  // A page below the stack that no access may touch.
  auto *memory = static_cast<char *>(mmap(nullptr, page + kSmallStack, PROT_READ | PROT_WRITE,
                                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  if (memory == MAP_FAILED || mprotect(memory, page, PROT_NONE) != 0)
    _exit(2);
  ucontext_t here, small;
  getcontext(&small);
  small.uc_stack.ss_sp = memory + page;
  small.uc_stack.ss_size = kSmallStack;
  small.uc_link = nullptr;
  makecontext(&small, open_a_missing_file, 0);
  swapcontext(&here, &small);
  _exit(3);
}

TEST_F(FatalOnASmallStackDeathTest, ReportIsWhole) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's frames outgrow the small stack";
#endif
  EXPECT_EXIT(report_on_a_small_stack(), testing::ExitedWithCode(0),
              "^open: No such file or directory\n"
              "apparent state: unit 1 named missing.txt\n"
              ".*/missing.txt: cannot open it for reading\n$");
}

TEST(FatalDeathTest, AbortsWithoutATrapReport) {
  auto fail = [] {
    f_setsig();
    rt::fatal("open", "'new' file exists");
  };
  EXPECT_EXIT(fail(), testing::KilledBySignal(SIGABRT), "^open: 'new' file exists\n$");
}

} // namespace
