// Which ends leave a core file: a fault that the run-time reports has told
// all there is to know, and ends through abort without one, so that no
// crash reporter files a bad input as a crash; a signal that the run-time
// does not report keeps its dump.
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "fault_setup.h"

namespace {

using namespace fault_setup;
using namespace testing_support;

// In the child: core files as large as they come.
void allow_core_dumps() {
  rlimit unlimited = {RLIM_INFINITY, RLIM_INFINITY};
  setrlimit(RLIMIT_CORE, &unlimited);
}

bool holds_a_core_file(const ScratchDir &dir) {
  for (const auto &entry : std::filesystem::directory_iterator(dir.path()))
    if (entry.path().filename().string().starts_with("core"))
      return true;
  return false;
}

// Why core files cannot be looked for here, or null: the kernel must write
// one into the directory of a shell that SIGQUIT ends. A core_pattern that
// pipes to a collector (systemd-coredump, apport) is not fed from a test.
const char *why_no_core_files() {
  if (const char *why = missing(Feature::CoreDumps))
    return why;
  std::ifstream pattern("/proc/sys/kernel/core_pattern");
  std::string first;
  if (!std::getline(pattern, first) || first.starts_with("|") ||
      first.find('/') != std::string::npos)
    return "core files do not go to the directory of the process here (core_pattern)";
  ScratchDir dir;
  const pid_t pid = fork();
  if (pid == 0) {
    allow_core_dumps();
    if (chdir(dir.path().c_str()) == 0)
      execl("/bin/sh", "sh", "-c", "kill -QUIT $$", static_cast<char *>(nullptr));
    _exit(126);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFSIGNALED(status) || !WCOREDUMP(status) || !holds_a_core_file(dir))
    return "a shell ended by SIGQUIT leaves no core file here";
  return nullptr;
}

struct CoreDumpCase {
  const char *what;
  std::string input; // empty: a factorials run with its output in the way
  int signal;        // 0: the run ends at its fault; else sent as it waits for input
  bool dumps;
};

void PrintTo(const CoreDumpCase &c, std::ostream *out) { *out << c.what; }

class CoreDumpTest : public testing::TestWithParam<CoreDumpCase> {};

// A run that waits for input from a pipe that nothing writes, until the
// signal comes: it has opened the output by then.
RunResult signalled_while_reading(const ScratchDir &dir, const RunOptions &options, int signal) {
  const std::string input = dir.file(kInput);
  EXPECT_EQ(mkfifo(input.c_str(), 0644), 0);
  // Open at both ends, so that the program's open does not wait.
  const int pipe_fd = open(input.c_str(), O_RDWR | O_CLOEXEC);
  RunningProgram running(programs().powers, dir.path(), options);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!dir.read(kOutput) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  kill(running.pid(), signal);
  RunResult result = running.wait();
  close(pipe_fd);
  return result;
}

TEST_P(CoreDumpTest, OnlyAnUnreportedSignalLeavesACoreFile) {
  const CoreDumpCase &c = GetParam();
  if (const char *why = why_no_core_files())
    GTEST_SKIP() << why;
#ifdef PROGRAMS_SANITIZED
  if (c.dumps)
    GTEST_SKIP() << "the sanitizers' run-time turns core dumps off in the programs";
#endif
  ScratchDir dir;
  RunOptions options;
  options.in_child = allow_core_dumps;
  RunResult result;
  if (c.signal != 0) {
    result = signalled_while_reading(dir, options, c.signal);
    ASSERT_TRUE(WIFSIGNALED(result.status) && WTERMSIG(result.status) == c.signal)
        << result.describe();
  } else {
    if (c.input.empty())
      dir.write(output_of(Program::Factorials), "kept\n");
    else
      dir.write(kInput, c.input);
    result = run_program(path_of(c.input.empty() ? Program::Factorials : Program::Powers),
                         dir.path(), options);
    ASSERT_EQ(result.ending, Ending::Abnormal) << result.describe();
    EXPECT_FALSE(result.standard_error.empty());
  }
  EXPECT_EQ(WCOREDUMP(result.status) != 0, c.dumps) << result.describe();
  EXPECT_EQ(holds_a_core_file(dir), c.dumps);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, CoreDumpTest,
    testing::Values(CoreDumpCase{"powers, the end of its input", "3\n2 3\n", 0, false},
                    CoreDumpCase{"powers, a value that is no number", "1\nx 1\n", 0, false},
                    CoreDumpCase{"factorials, an earlier output in the way", "", 0, false},
                    CoreDumpCase{"SIGQUIT, unreported", "", SIGQUIT, true},
                    CoreDumpCase{"SIGSEGV from outside, unreported", "", SIGSEGV, true}));

// A fault under a small stack limit, which a clean run fits in with room
// to spare whatever the stack's random offset, is still reported as it is
// under the usual one: the report's memory is not on the stack (the unit
// test of the report on a stack of two pages is the finer check).
struct SmallStackCase {
  const char *what;
  std::string input; // empty: a factorials run with its output in the way
};

void PrintTo(const SmallStackCase &c, std::ostream *out) { *out << c.what; }

class SmallStackTest : public testing::TestWithParam<SmallStackCase> {};

TEST_P(SmallStackTest, FaultIsReportedAsUnderTheUsualStack) {
  if (const char *why = missing(Feature::StackLimit))
    GTEST_SKIP() << why;
#ifdef PROGRAMS_SANITIZED
  GTEST_SKIP() << "the sanitizers' run-time needs more stack than the limit";
#endif
  const SmallStackCase &c = GetParam();
  const Program program = c.input.empty() ? Program::Factorials : Program::Powers;
  auto run = [&](bool small_stack) {
    ScratchDir dir;
    if (c.input.empty())
      dir.write(output_of(Program::Factorials), "kept\n");
    else
      dir.write(kInput, c.input);
    RunOptions options;
    options.in_child = [small_stack] {
      no_core_dump();
      constexpr rlim_t kSmallStack = 24 * 1024;
      rlimit stack = {kSmallStack, kSmallStack};
      if (small_stack && setrlimit(RLIMIT_STACK, &stack) != 0)
        _exit(126);
    };
    RunResult result = run_program(path_of(program), dir.path(), options);
    // The report names the directory, which differs between the runs.
    const std::string directory = full_path(dir.path(), "");
    for (std::size_t at; (at = result.standard_error.find(directory)) != std::string::npos;)
      result.standard_error.replace(at, directory.size(), "DIR/");
    return result;
  };
  const RunResult usual = run(false);
  const RunResult small = run(true);
  ASSERT_EQ(usual.ending, Ending::Abnormal) << usual.describe();
  EXPECT_EQ(small.ending, Ending::Abnormal) << small.describe();
  EXPECT_EQ(small.standard_error, usual.standard_error);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SmallStackTest,
    testing::Values(SmallStackCase{"a value that is no number, shown under a caret", "1\nx 1\n"},
                    SmallStackCase{"the end of the input", "3\n2 3\n"},
                    SmallStackCase{"an earlier output in the way", ""}));

} // namespace
