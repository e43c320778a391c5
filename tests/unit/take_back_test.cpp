// The cut-back that a signal's handler makes before the run ends, in
// process: called where a signal could come, between the statements of a
// WRITE longer than the record buffer, which the programs never make; and
// which of the program's own fault signals come before it.
#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "program_run.h"
#include "runtime.h"
#include "statements/io_api.h"
#include "system/system.h"
#include "units/units.h"

namespace {

class TakeBackTest : public testing::Test {
protected:
  void SetUp() override {
    f_init();
    ASSERT_EQ(chdir(directory_.path().c_str()), 0);
    f_open(&open_);
  }
  void TearDown() override { rt::close_all_units(); }
  std::string file() const { return directory_.read("out.txt").value_or(""); }
  // Items of the WRITE under way, on unit 3.
  void write_items(int count) {
    for (int i = 0; i < count; ++i)
      do_lio(&type_, &one_, reinterpret_cast<char *>(&value_), sizeof value_);
  }

  char name_[8] = "out.txt";
  char status_[4] = "NEW";
  olist open_ = {0, 3, name_, 7, status_, nullptr, nullptr, 0, nullptr};
  cilist write_ = {0, 3, 0, nullptr, 0};
  ftnint type_ = TYINT;
  ftnint one_ = 1;
  integer value_ = 1234567; // " 1234567": 8 positions
  testing_support::ScratchDir directory_;
};

TEST_F(TakeBackTest, LeavesTheWholeRecordsOfTheWritesThatEnded) {
  s_wsle(&write_);
  write_items(1);
  e_wsle();
  const std::string whole = " 1234567\n";
  rt::take_back_partial_records();
  EXPECT_EQ(file(), whole) << "a WRITE that ended was taken back";

  // 600 items, 4,800 positions: the record buffer goes out in pieces
  // before the WRITE's end, each ending inside a line.
  s_wsle(&write_);
  write_items(600);
  ASSERT_GT(file().size(), whole.size()) << "no piece of the long WRITE went out";
  rt::take_back_partial_records();
  EXPECT_EQ(file(), whole) << "a piece of the WRITE under way was left";
}

// A fault signal sent from outside is no fault of the program's: the cut-back
// runs, then the signal ends the process. One the kernel sends for a fault
// of the program's own ends it at the fault, with no cut-back, whose
// lengths may be what went wrong.

void report_the_cut_back() {
  constexpr char kCutBack[] = "cut back\n";
  (void)!write(STDERR_FILENO, kCutBack, sizeof kCutBack - 1);
}

enum class Sent { FromOutside, ByAFault };

struct FaultSignalCase {
  const char *what;
  int signal;
  Sent sent;
};

void PrintTo(const FaultSignalCase &c, std::ostream *out) { *out << c.what; }

class FaultSignalTest : public testing::TestWithParam<FaultSignalCase> {};

[[noreturn]] void end_by(const FaultSignalCase &c) {
  rt::sys::catch_default_ending_signals(report_the_cut_back);
  if (c.sent == Sent::FromOutside) {
    kill(getpid(), c.signal);
  } else if (c.signal == SIGSEGV) {
    volatile int *volatile null = nullptr;
    *null = 1;
  } else {
    __builtin_trap();
  }
  _exit(0);
}

TEST_P(FaultSignalTest, OnlyOneFromOutsideIsCutBackFirst) {
  const FaultSignalCase &c = GetParam();
  // __builtin_trap is an illegal instruction on x86 and a breakpoint
  // elsewhere: the two ends the handler tells apart.
#if defined(__i386__) || defined(__x86_64__)
  constexpr int kTrapSignal = SIGILL;
#else
  constexpr int kTrapSignal = SIGTRAP;
#endif
  const int signal = c.signal == 0 ? kTrapSignal : c.signal;
  struct sigaction now;
  ASSERT_EQ(sigaction(signal, nullptr, &now), 0);
  if (now.sa_handler != SIG_DFL)
    GTEST_SKIP() << "a sanitizer's run-time handles the signal here";
  EXPECT_EXIT(end_by({c.what, signal, c.sent}), testing::KilledBySignal(signal),
              c.sent == Sent::FromOutside ? "^cut back\n$" : "^$");
}

INSTANTIATE_TEST_SUITE_P(
    Signals, FaultSignalTest,
    testing::Values(FaultSignalCase{"SIGSEGV from outside", SIGSEGV, Sent::FromOutside},
                    FaultSignalCase{"SIGBUS from outside", SIGBUS, Sent::FromOutside},
                    FaultSignalCase{"SIGILL from outside", SIGILL, Sent::FromOutside},
                    FaultSignalCase{"SIGTRAP from outside", SIGTRAP, Sent::FromOutside},
                    FaultSignalCase{"SIGSYS from outside", SIGSYS, Sent::FromOutside},
                    FaultSignalCase{"a null pointer written", SIGSEGV, Sent::ByAFault},
                    FaultSignalCase{"a trap instruction", 0, Sent::ByAFault}));

} // namespace
