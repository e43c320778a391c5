// Signals while a run writes: each ends the run as the run-time or the
// signal's default says, with whole records; an ignored one stays ignored;
// one struck, by tracing the program, just as a write is cut short.
#include <csignal>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fault_setup.h"
#include "tracer.h"

namespace {

using namespace fault_setup;
using namespace testing_support;

struct SignalCase {
  const char *what;
  int signal;
  std::string report;
  Ending ending; // Other: the signal's own default end
  int times = 1; // sent one after the other
  // A handler of the signal set before start-up, by a preloaded library:
  // the run-time leaves it, and it runs.
  bool preloaded_handler = false;
};

void PrintTo(const SignalCase &c, std::ostream *out) { *out << c.what; }

class SignalWhileWritingTest : public testing::TestWithParam<SignalCase> {};

// A caller's log that takes both standard output and error, with a line of
// its own before the run, in the platform's line end: the run-time's files
// are cut back to whole records, but never the log.
constexpr char kLogLine[] = "the caller's line\n";

void log_to_standard_error(const std::string &line) {
  if (write(STDERR_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size()) ||
      dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
    _exit(126);
}

TEST_P(SignalWhileWritingTest, EndsAsTheSignalSaysWithWholeRecords) {
  const SignalCase &c = GetParam();
  if (const char *why = missing(Feature::SignalsOtherThanInterrupt);
      why != nullptr && c.signal != SIGINT)
    GTEST_SKIP() << why;
  if (const char *why = missing(Feature::InjectedFaults); why != nullptr && c.preloaded_handler)
    GTEST_SKIP() << why;
  ScratchDir dir;
  write_numbered_pairs(dir, kManyPairs);
  RunOptions options;
  options.in_child = [line = records(kLogLine), c] {
    no_core_dump();
    log_to_standard_error(line);
    if (c.preloaded_handler) {
      inject_faults("");
      setenv("PRELOADED_HANDLER", std::to_string(c.signal).c_str(), 1);
    }
  };
  RunningProgram running(programs().powers, dir.path(), options);
  ASSERT_TRUE(wait_for_output(dir));
  for (int i = 0; i < c.times; ++i)
    ASSERT_EQ(kill(running.pid(), c.signal), 0);
  RunResult result = running.wait();
  EXPECT_EQ(result.ending, c.ending) << result.describe();
  if (c.ending == Ending::Other) {
    EXPECT_TRUE(WIFSIGNALED(result.status) && WTERMSIG(result.status) == c.signal)
        << result.describe();
  }
  EXPECT_EQ(result.standard_error, kLogLine + c.report);
  const int written = count_numbered_records(dir.file(kOutput));
  EXPECT_GT(written, 0);
  EXPECT_LT(written, kManyPairs) << "the run ended before the signal";
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SignalWhileWritingTest,
    testing::Values(SignalCase{"interrupt", SIGINT, "Interrupt\n", Ending::ExitOne},
                    // The second finds the handler still there, however soon
                    // it comes.
                    SignalCase{"two interrupts", SIGINT, "Interrupt\n", Ending::ExitOne, 2},
                    SignalCase{"termination request", SIGTERM, "Killed\n", Ending::ExitOne},
                    // These end through abort, and abort's own signal must
                    // not report a second time.
                    SignalCase{"abort signal", SIGABRT, "IOT Trap\n", Ending::Abnormal},
                    SignalCase{"floating-point exception", SIGFPE, "Floating Exception\n",
                               Ending::Abnormal},
                    // Unreported, these end the run as they would any process.
                    SignalCase{"hang-up", SIGHUP, "", Ending::Other},
                    SignalCase{"quit", SIGQUIT, "", Ending::Other},
                    SignalCase{"user signal", SIGUSR1, "", Ending::Other},
                    SignalCase{"user signal with a preloaded handler", SIGUSR1,
                               kPreloadedHandlerLine, Ending::Other, 1, true}));

class IgnoredSignalTest : public testing::TestWithParam<int> {};

TEST_P(IgnoredSignalTest, StaysIgnored) {
  const int signal = GetParam();
  if (const char *why = missing(signal == SIGINT ? Feature::InheritedIgnoredInterrupt
                                                 : Feature::SignalsOtherThanInterrupt))
    GTEST_SKIP() << why;
  ScratchDir dir;
  write_numbered_pairs(dir, kManyPairs);
  RunOptions options;
  options.in_child = [signal] { std::signal(signal, SIG_IGN); };
  RunningProgram running(programs().powers, dir.path(), options);
  ASSERT_TRUE(wait_for_output(dir));
  ASSERT_EQ(kill(running.pid(), signal), 0);
  RunResult result = running.wait();
  EXPECT_EQ(result.ending, Ending::Success) << result.describe();
  EXPECT_EQ(result.standard_error, "");
  EXPECT_EQ(count_numbered_records(dir.file(kOutput)), kManyPairs);
}

// An interrupt, a hang-up as nohup leaves it, and a termination request
// after trap '' TERM.
INSTANTIATE_TEST_SUITE_P(Signals, IgnoredSignalTest, testing::Values(SIGINT, SIGHUP, SIGTERM));

// A signal just as a write has put out part of a record, or as the next
// write fails: under a file-size limit, the third record of four is cut
// after its third byte. Each signal must leave the two whole records.

enum class Strike { AtTheShortWrite, AtTheNextWrite };

struct StrikeCase {
  const char *what;
  int signal;
  Strike strike;
};

void PrintTo(const StrikeCase &c, std::ostream *out) { *out << c.what; }

// How the signal ends a run: the run-time reports an interrupt and a
// termination request and exits 1; any other signal ends the run as it
// would end any process, unreported.
void expect_ended_by(int signal, const RunResult &result) {
  if (signal == SIGINT || signal == SIGTERM) {
    EXPECT_EQ(result.ending, Ending::ExitOne) << result.describe();
    EXPECT_EQ(result.standard_error, signal == SIGINT ? "Interrupt\n" : "Killed\n");
  } else {
    EXPECT_TRUE(WIFSIGNALED(result.status) && WTERMSIG(result.status) == signal)
        << result.describe();
    EXPECT_EQ(result.standard_error, "");
  }
}

class SignalAtAShortWriteTest : public testing::TestWithParam<StrikeCase> {};

TEST_P(SignalAtAShortWriteTest, LeavesTheWholeRecords) {
  const StrikeCase &c = GetParam();
  if (const char *why = missing({Feature::FileSizeLimit, Feature::TracedSystemCalls}))
    GTEST_SKIP() << why;
  if (const char *why = missing(Feature::SignalsOtherThanInterrupt);
      why != nullptr && c.signal != SIGINT)
    GTEST_SKIP() << why;
  if (programs().platform == Platform::Qemu && c.signal == SIGRTMIN)
    GTEST_SKIP() << "qemu-user keeps the lowest real-time signals for itself: the program never "
                    "sees the one sent";
  if (programs().platform == Platform::Qemu && (c.signal == SIGSEGV || c.signal == SIGBUS))
    GTEST_SKIP() << "qemu-user takes a SIGSEGV sent from outside during a system call for a fault "
                    "of its own and ends, at times before the program sees it";
#ifdef PROGRAMS_SANITIZED
  if (c.signal == SIGSEGV)
    GTEST_SKIP() << "the sanitizers' run-time handles SIGSEGV, and reports it";
#endif
  ScratchDir dir;
  dir.write(kInput, kFourPairs);
  const std::string kept = records("  8.\n  16.\n");
  const std::string output = canonical_path(dir.file(kOutput));
  RunOptions options;
  options.error_through_pipe = true;
  const rlim_t limit = kept.size() + 3;
  options.in_child = [limit] {
    limit_file_size(limit);
    no_core_dump();
    ask_to_be_traced();
  };
  bool cut = false;
  auto strike = [&](pid_t pid, const TracedCall &call) {
    if (call.kind != FileCall::Write || call.file != output)
      return false;
    const bool short_write =
        call.result >= 0 && static_cast<std::uint64_t>(call.result) < call.length;
    if (c.strike == Strike::AtTheShortWrite ? !short_write : !cut) {
      cut = cut || short_write;
      return false;
    }
    kill(pid, c.signal);
    return true;
  };
  std::optional<RunResult> ran;
  run_traced_in_test(programs().powers, dir, options, strike, "no short write to the output", ran);
  if (!ran)
    return;
  expect_ended_by(c.signal, *ran);
  EXPECT_EQ(dir.read(kOutput), kept);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SignalAtAShortWriteTest,
    testing::Values(StrikeCase{"interrupt at the short write", SIGINT, Strike::AtTheShortWrite},
                    StrikeCase{"interrupt at the next write", SIGINT, Strike::AtTheNextWrite},
                    StrikeCase{"termination at the short write", SIGTERM, Strike::AtTheShortWrite},
                    StrikeCase{"termination at the next write", SIGTERM, Strike::AtTheNextWrite},
                    StrikeCase{"hang-up at the short write", SIGHUP, Strike::AtTheShortWrite},
                    StrikeCase{"hang-up at the next write", SIGHUP, Strike::AtTheNextWrite},
                    StrikeCase{"the lowest real-time signal at the short write", SIGRTMIN,
                               Strike::AtTheShortWrite},
                    StrikeCase{"the highest real-time signal at the short write", SIGRTMAX,
                               Strike::AtTheShortWrite},
                    // The signals of a fault, sent by kill: no fault of the
                    // program's own.
                    StrikeCase{"SIGSEGV sent at the short write", SIGSEGV, Strike::AtTheShortWrite},
                    StrikeCase{"SIGSYS sent at the next write", SIGSYS, Strike::AtTheNextWrite}));

// A signal that comes while another's handler runs is held back, so that
// the first decides the exit status and the report. Traced: the first is
// sent as the first record has gone out, the second as the first's handler
// has written its report line.

struct SecondSignalCase {
  const char *what;
  int first;
  int second;
  bool second_to_the_thread = false; // tgkill, not kill
};

void PrintTo(const SecondSignalCase &c, std::ostream *out) { *out << c.what; }

class SecondSignalTest : public testing::TestWithParam<SecondSignalCase> {};

TEST_P(SecondSignalTest, LeavesTheEndToTheFirst) {
  const SecondSignalCase &c = GetParam();
  if (const char *why = missing({Feature::TracedSystemCalls, Feature::SignalsOtherThanInterrupt}))
    GTEST_SKIP() << why;
  ScratchDir dir;
  dir.write(kInput, kFourPairs);
  const std::string output = canonical_path(dir.file(kOutput));
  RunOptions options;
  options.in_child = [] {
    no_core_dump();
    ask_to_be_traced();
  };
  bool first_sent = false;
  auto strike = [&](pid_t pid, const TracedCall &call) {
    if (call.kind != FileCall::Write)
      return false;
    if (first_sent) {
      if (c.second_to_the_thread)
        syscall(SYS_tgkill, pid, pid, c.second);
      else
        kill(pid, c.second);
      return true;
    }
    if (call.file == output) {
      kill(pid, c.first);
      first_sent = true;
    }
    return false;
  };
  std::optional<RunResult> ran;
  run_traced_in_test(programs().powers, dir, options, strike, "no report line after a signal", ran);
  if (!ran)
    return;
  expect_ended_by(c.first, *ran);
  EXPECT_EQ(dir.read(kOutput), records("  8.\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SecondSignalTest,
    testing::Values(SecondSignalCase{"a hang-up during an interrupt", SIGINT, SIGHUP},
                    SecondSignalCase{"an interrupt during a termination request", SIGTERM, SIGINT},
                    SecondSignalCase{"an interrupt sent to the thread during a termination "
                                     "request",
                                     SIGTERM, SIGINT, true}));

} // namespace
