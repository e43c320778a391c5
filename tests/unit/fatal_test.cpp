// The fatal path, in process: its report, the files it closes, the guard
// against a second failure.
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "fatal.h"
#include "in_process_run.h"
#include "runtime.h"
#include "units.h"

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
    rt::report_state() = rt::ReportState{};
    unlink((directory_ + "/out.txt").c_str());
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

TEST(FatalDeathTest, AbortsWithoutATrapReport) {
  auto fail = [] {
    f_setsig();
    rt::fatal("open", "'new' file exists");
  };
  EXPECT_EXIT(fail(), testing::KilledBySignal(SIGABRT), "^open: 'new' file exists\n$");
}

} // namespace
