// The standard streams: closed at start, the files opened next must not
// take their places; a report that cannot be written, to a pipe whose
// reader is gone or full, must change neither how the run ends nor what it
// leaves.
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "fault_setup.h"
#include "tracer.h"

namespace {

using namespace fault_setup;
using namespace testing_support;

// ---------------------------------------------------------------------------
// Standard streams closed at start: the files opened next must not take
// their places, or the report meant for standard error lands in the output.

struct ClosedStreamsCase {
  const char *what;
  std::vector<int> closed;
};

void PrintTo(const ClosedStreamsCase &c, std::ostream *out) { *out << c.what; }

class ClosedStandardStreamsTest : public testing::TestWithParam<ClosedStreamsCase> {};

TEST_P(ClosedStandardStreamsTest, ReportStaysOutOfTheFiles) {
  if (const char *why = missing(Feature::ClosedStandardStreams))
    GTEST_SKIP() << why;
  const std::vector<int> closed = GetParam().closed;
  ScratchDir dir;
  const std::string input = "3\n2 3\n4 2\n";
  dir.write(kInput, input);
  RunOptions options;
  options.in_child = [closed] {
    for (int fd : closed)
      close(fd);
  };
  RunResult result = testing_support::run_program(programs().powers, dir.path(), options);
  EXPECT_EQ(result.ending, Ending::Abnormal) << result.describe();
  EXPECT_EQ(dir.read(kOutput), records("  8.\n  16.\n"));
  EXPECT_EQ(dir.read(kInput), input);
}

INSTANTIATE_TEST_SUITE_P(Streams, ClosedStandardStreamsTest,
                         testing::Values(ClosedStreamsCase{"error", {2}},
                                         ClosedStreamsCase{"output and error", {1, 2}},
                                         ClosedStreamsCase{"input and error", {0, 2}},
                                         ClosedStreamsCase{"all three", {0, 1, 2}}));

// ---------------------------------------------------------------------------
// A report that cannot be written: standard error is a pipe whose reader is
// gone. Writing the report must neither end the run by SIGPIPE nor change
// how it ends, whatever state SIGPIPE is in at start.

struct UnwritableReportCase {
  const char *what;
  Program program;
  PipeSignalAtStart pipe_signal;
};

void PrintTo(const UnwritableReportCase &c, std::ostream *out) { *out << c.what; }

class UnwritableReportTest : public testing::TestWithParam<UnwritableReportCase> {};

TEST_P(UnwritableReportTest, EndsThroughAbortWithWholeRecords) {
  const UnwritableReportCase &c = GetParam();
  if (const char *why = missing(Feature::FileSizeLimit);
      why != nullptr && c.program == Program::Factorials)
    GTEST_SKIP() << why;
  ScratchDir dir;
  // powers meets the end of its input after two of three pairs; factorials
  // a file-size limit inside its third record.
  const std::string input = "3\n2 3\n4 2\n";
  const std::string kept = c.program == Program::Powers ? "  8.\n  16.\n" : " 1\n 1\n";
  if (c.program == Program::Powers)
    dir.write(kInput, input);
  RunOptions options;
  const rlim_t limit = records(kept).size() + 1;
  options.in_child = [c, limit] {
    standard_error_to_a_closed_pipe(c.pipe_signal);
    if (c.program == Program::Factorials)
      limit_file_size(limit);
  };
  RunResult result = testing_support::run_program(path_of(c.program), dir.path(), options);
  EXPECT_EQ(result.ending, Ending::Abnormal) << result.describe();
  EXPECT_EQ(dir.read(output_of(c.program)), records(kept));
  if (c.program == Program::Powers) {
    EXPECT_EQ(dir.read(kInput), input);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnwritableReportTest,
    testing::Values(UnwritableReportCase{"powers, SIGPIPE default", Program::Powers,
                                         PipeSignalAtStart::Default},
                    UnwritableReportCase{"powers, SIGPIPE blocked", Program::Powers,
                                         PipeSignalAtStart::Blocked},
                    UnwritableReportCase{"powers, SIGPIPE pending", Program::Powers,
                                         PipeSignalAtStart::PendingAndBlocked},
                    UnwritableReportCase{"factorials, SIGPIPE default", Program::Factorials,
                                         PipeSignalAtStart::Default},
                    UnwritableReportCase{"factorials, SIGPIPE pending", Program::Factorials,
                                         PipeSignalAtStart::PendingAndBlocked}));

// The interrupt's report cannot be written either: the run still exits 1.
TEST(UnwritableReportTest, InterruptStillExitsWithStatusOne) {
  if (const char *why = missing(Feature::PipeSignal))
    GTEST_SKIP() << why;
  ScratchDir dir;
  write_numbered_pairs(dir, kManyPairs);
  RunOptions options;
  options.in_child = [] { standard_error_to_a_closed_pipe(PipeSignalAtStart::Default); };
  RunningProgram running(programs().powers, dir.path(), options);
  ASSERT_TRUE(wait_for_output(dir));
  ASSERT_EQ(kill(running.pid(), SIGINT), 0);
  RunResult result = running.wait();
  EXPECT_EQ(result.ending, Ending::ExitOne) << result.describe();
  EXPECT_GT(count_numbered_records(dir.file(kOutput)), 0);
}

// ---------------------------------------------------------------------------
// Standard error a pipe whose reader is alive but reads nothing, full
// before the run: a write to it waits for ever. A signal must still end the
// run, with whole records: its handler's line is lost, not the end. A fault
// came first when the signal finds its report waiting, and keeps its
// abnormal end.

// Filled up at construction; its reader stays open, reading nothing.
class FullPipe {
public:
  FullPipe() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
      throw std::runtime_error("pipe");
    read_end_ = ends[0];
    write_end_ = ends[1];
    const int flags = fcntl(write_end_, F_GETFL);
    fcntl(write_end_, F_SETFL, flags | O_NONBLOCK);
    const std::string filling(4096, 'x');
    while (write(write_end_, filling.data(), filling.size()) > 0) {
    }
    fcntl(write_end_, F_SETFL, flags);
  }
  ~FullPipe() {
    close(read_end_);
    close(write_end_);
  }
  FullPipe(const FullPipe &) = delete;
  FullPipe &operator=(const FullPipe &) = delete;
  int write_end() const { return write_end_; }

private:
  int read_end_ = -1;
  int write_end_ = -1;
};

// The state letter of /proc/PID/stat: 'S' waiting, 'Z' ended; 0 when gone.
char process_state(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t name_end = line.rfind(')');
  return name_end != std::string::npos && name_end + 2 < line.size() ? line[name_end + 2] : 0;
}

bool wait_for_state(pid_t pid, char state) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    if (process_state(pid) == state)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

enum class SignalWhen { Writing, ReportWaiting };

struct FullErrorCase {
  const char *what;
  int signal;
  SignalWhen when;
  Ending ending;
};

void PrintTo(const FullErrorCase &c, std::ostream *out) { *out << c.what; }

class FullStandardErrorTest : public testing::TestWithParam<FullErrorCase> {};

TEST_P(FullStandardErrorTest, SignalEndsTheRunWithWholeRecords) {
  const FullErrorCase &c = GetParam();
  if (const char *why = missing(Feature::SignalsOtherThanInterrupt);
      why != nullptr && c.signal != SIGINT)
    GTEST_SKIP() << why;
  if (programs().platform == Platform::Windows && c.when == SignalWhen::ReportWaiting)
    GTEST_SKIP() << "under Wine a program waits on the Wine server now and then: no process state "
                    "tells that its report waits";
  if (programs().platform == Platform::Qemu && c.ending != Ending::ExitOne)
    GTEST_SKIP() << "qemu-user writes a line of its own on standard error when a signal ends the "
                    "program it runs, and waits on the full pipe itself";
  ScratchDir dir;
  // The report of the end of the input after one pair waits on the pipe.
  if (c.when == SignalWhen::Writing)
    write_numbered_pairs(dir, kManyPairs);
  else
    dir.write(kInput, "2\n2 3\n");
  FullPipe full;
  RunOptions options;
  options.in_child = [fd = full.write_end()] {
    no_core_dump();
    if (dup2(fd, 2) < 0)
      _exit(126);
  };
  RunningProgram running(programs().powers, dir.path(), options);
  if (c.when == SignalWhen::Writing)
    ASSERT_TRUE(wait_for_output(dir));
  else
    ASSERT_TRUE(wait_for_state(running.pid(), 'S')) << "the report never waits";
  ASSERT_EQ(kill(running.pid(), c.signal), 0);
  const bool ended = wait_for_state(running.pid(), 'Z');
  if (!ended)
    kill(running.pid(), SIGKILL);
  ASSERT_TRUE(ended) << "the run hangs on the full pipe";
  RunResult result = running.wait();
  EXPECT_EQ(result.ending, c.ending) << result.describe();
  if (c.when == SignalWhen::Writing) {
    EXPECT_GT(count_numbered_records(dir.file(kOutput)), 0);
  } else {
    EXPECT_EQ(dir.read(kOutput), records("  8.\n"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Signals, FullStandardErrorTest,
    testing::Values(FullErrorCase{"termination request while writing", SIGTERM, SignalWhen::Writing,
                                  Ending::ExitOne},
                    FullErrorCase{"interrupt while writing", SIGINT, SignalWhen::Writing,
                                  Ending::ExitOne},
                    FullErrorCase{"termination request while the report waits", SIGTERM,
                                  SignalWhen::ReportWaiting, Ending::Abnormal},
                    FullErrorCase{"interrupt while the report waits", SIGINT,
                                  SignalWhen::ReportWaiting, Ending::Abnormal},
                    FullErrorCase{"hang-up while the report waits", SIGHUP,
                                  SignalWhen::ReportWaiting, Ending::Abnormal}));

// factorials started with standard error closed, and stopped by SIGTERM
// as the write of its fifth record returns: the report has nowhere to go,
// and must not go into the file, which a file opened in standard error's
// place would be. The WRITE under way is taken back whole.
TEST(ClosedStandardStreamsTest, TerminationReportStaysOutOfFactorialsFile) {
  if (const char *why = missing({Feature::ClosedStandardStreams, Feature::TracedSystemCalls,
                                 Feature::SignalsOtherThanInterrupt}))
    GTEST_SKIP() << why;
  ScratchDir dir;
  const std::string output = canonical_path(dir.file(output_of(Program::Factorials)));
  RunOptions options;
  options.in_child = [] {
    close(2);
    ask_to_be_traced();
  };
  int writes = 0;
  auto strike_at_the_fifth = [&](pid_t pid, const TracedCall &call) {
    if (call.kind != FileCall::Write || call.file != output || ++writes < 5)
      return false;
    kill(pid, SIGTERM);
    return true;
  };
  std::optional<RunResult> ran;
  run_traced_in_test(programs().factorials, dir, options, strike_at_the_fifth,
                     "fewer than five writes", ran);
  if (!ran)
    return;
  EXPECT_EQ(ran->ending, Ending::ExitOne) << ran->describe();
  EXPECT_EQ(dir.read(output_of(Program::Factorials)), records(" 1\n 1\n 2\n 6\n 24\n"));
}

} // namespace
