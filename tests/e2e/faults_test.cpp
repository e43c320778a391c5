// Faults that ordinary use meets, end to end: an output that cannot grow,
// permissions, closed standard streams, a report that cannot be written,
// something already at the output's name, an input that grows after its
// end, signals while a run writes, and inputs huge in one dimension. Each
// checks the report, how the run ended and what it left on disk.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <optional>
#include <string>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "program_files.h"
#include "program_run.h"

namespace {

using testing_support::Ending;
using testing_support::Feature;
using testing_support::missing;
using testing_support::OpenFailure;
using testing_support::programs;
using testing_support::records;
using testing_support::RunningProgram;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::ScratchDir;

constexpr const char *kInput = testing_support::kPowersInput.name;
constexpr const char *kOutput = testing_support::kPowersOutput.name;

enum class Program { Powers, Factorials };

const std::string &path_of(Program program) {
  return program == Program::Powers ? programs().powers : programs().factorials;
}

const testing_support::ProgramFile &output_file_of(Program program) {
  return program == Program::Powers ? testing_support::kPowersOutput
                                    : testing_support::kFactorialsOutput;
}

const char *output_of(Program program) { return output_file_of(program).name; }

// The report of a failed WRITE on the output unit, after records whole
// records.
std::string write_report(Program program, const std::string &reason, int records) {
  return "write end: " + reason + "\n" + apparent_state(output_file_of(program)) +
         "last format: list io\nlately writing sequential formatted external IO\n" +
         testing_support::records_line(output_file_of(program), records);
}

// ---------------------------------------------------------------------------
// The output cannot grow past a file-size limit.

struct SizeLimitCase {
  const char *what;
  Program program;
  std::string input;               // powers only
  std::string records_let_through; // "\n" ending each
  std::size_t bytes_of_the_next;   // of the record cut by the limit
};

void PrintTo(const SizeLimitCase &c, std::ostream *out) { *out << c.what; }

class OutputSizeLimitTest : public testing::TestWithParam<SizeLimitCase> {};

// In the child. SIGXFSZ stays at its default action, which ends the process
// at the limit unless the run-time sees to it that the write fails instead.
void limit_file_size(rlim_t limit) {
  std::signal(SIGXFSZ, SIG_DFL);
  rlimit size = {limit, limit};
  if (setrlimit(RLIMIT_FSIZE, &size) != 0)
    _exit(126);
}

TEST_P(OutputSizeLimitTest, KeepsTheWholeRecordsBeforeTheLimit) {
  if (const char *why = missing(Feature::FileSizeLimit))
    GTEST_SKIP() << why;
  const SizeLimitCase &c = GetParam();
  ScratchDir dir;
  if (c.program == Program::Powers)
    dir.write(kInput, c.input);
  const std::string kept = records(c.records_let_through);
  const rlim_t limit = kept.size() + c.bytes_of_the_next;
  RunOptions options;
  // The report is read through a pipe: the limit holds for every file.
  options.error_through_pipe = true;
  options.in_child = [limit] { limit_file_size(limit); };
  RunResult result = testing_support::run_program(path_of(c.program), dir.path(), options);
  EXPECT_EQ(result.ending, Ending::Abnormal) << result.describe();
  const auto whole = std::count(c.records_let_through.begin(), c.records_let_through.end(), '\n');
  EXPECT_EQ(result.standard_error,
            write_report(c.program, "File too large", static_cast<int>(whole)));
  EXPECT_EQ(dir.read(output_of(c.program)), kept);
}

const std::string kFourPairs = "4\n2 3\n2 4\n2 5\n2 6\n";

INSTANTIATE_TEST_SUITE_P(
    Limits, OutputSizeLimitTest,
    testing::Values(SizeLimitCase{"powers, limit at a record's end", Program::Powers, kFourPairs,
                                  "  8.\n  16.\n", 0},
                    // The third record goes out in part and is taken back.
                    SizeLimitCase{"powers, limit inside the third record", Program::Powers,
                                  kFourPairs, "  8.\n  16.\n", 3},
                    SizeLimitCase{"factorials, limit at a record's end", Program::Factorials, "",
                                  " 1\n 1\n", 0},
                    SizeLimitCase{"factorials, limit inside the third record", Program::Factorials,
                                  "", " 1\n 1\n", 1}));

// ---------------------------------------------------------------------------
// Permissions. Root passes every permission check, so as root the program
// runs as the unprivileged user nobody.

constexpr uid_t kNobody = 65534;

void drop_privileges_if_root() {
  if (geteuid() != 0)
    return;
  if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)
    _exit(126);
}

// Why permissions cannot be tested here, or empty when they can: the
// unprivileged user must run the program and be refused a write into a
// directory without the write bit.
std::string why_permissions_are_not_checked(const std::string &program) {
  ScratchDir probe;
  if (chmod(probe.path().c_str(), 0555) != 0)
    return "cannot change a directory's mode";
  const std::string file = probe.file("probe");
  pid_t pid = fork();
  if (pid == 0) {
    drop_privileges_if_root();
    if (access(program.c_str(), X_OK) != 0)
      _exit(2);
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    _exit(fd >= 0 ? 3 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  switch (WIFEXITED(status) ? WEXITSTATUS(status) : -1) {
  case 0:
    return "";
  case 2:
    return "the unprivileged user cannot run " + program;
  case 3:
    return "permissions are not enforced for this user";
  case 126:
    return "cannot switch to the user nobody";
  default:
    return "the probe failed";
  }
}

struct PermissionCase {
  const char *what;
  Program program;
  mode_t directory_mode;
  mode_t input_mode;  // powers only
  std::string report; // but its last line:
  testing_support::ProgramFile refused;
  OpenFailure failure;
};

void PrintTo(const PermissionCase &c, std::ostream *out) { *out << c.what; }

class PermissionTest : public testing::TestWithParam<PermissionCase> {};

TEST_P(PermissionTest, OpenReportsTheSystemsReason) {
  if (const char *why = missing(Feature::RunAsAnotherUser); why != nullptr && geteuid() == 0)
    GTEST_SKIP() << why;
  const PermissionCase &c = GetParam();
  // The build tree may be out of nobody's reach: as root, run a copy.
  ScratchDir copy;
  std::string program = path_of(c.program);
  if (geteuid() == 0) {
    const std::string copied = copy.file("program");
    std::filesystem::copy_file(program, copied);
    ASSERT_EQ(chmod(copied.c_str(), 0755), 0);
    ASSERT_EQ(chmod(copy.path().c_str(), 0755), 0);
    program = copied;
  }
  const std::string why = why_permissions_are_not_checked(program);
  if (!why.empty())
    GTEST_SKIP() << why;
  ScratchDir dir;
  const std::string input = "1\n2 3\n";
  if (c.program == Program::Powers) {
    dir.write(kInput, input);
    ASSERT_EQ(chmod(dir.file(kInput).c_str(), c.input_mode), 0);
  }
  ASSERT_EQ(chmod(dir.path().c_str(), c.directory_mode), 0);
  RunOptions options;
  options.in_child = drop_privileges_if_root;
  RunResult result = testing_support::run_program(program, dir.path(), options);
  EXPECT_EQ(result.ending, Ending::Abnormal) << result.describe();
  EXPECT_EQ(result.standard_error,
            c.report + testing_support::open_failure_line(dir.path(), c.refused, c.failure));
  EXPECT_FALSE(dir.read(output_of(c.program))) << "an output was created";
  if (c.program == Program::Powers) {
    ASSERT_EQ(chmod(dir.file(kInput).c_str(), 0644), 0);
    EXPECT_EQ(dir.read(kInput), input);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PermissionTest,
    testing::Values(
        PermissionCase{"powers, output directory not writable", Program::Powers, 0555, 0644,
                       "open: Permission denied\n"
                       "apparent state: unit 2 named PotenciasSaida.txt\n",
                       testing_support::kPowersOutput, OpenFailure::Creating},
        PermissionCase{"factorials, output directory not writable", Program::Factorials, 0555, 0,
                       "open: Permission denied\napparent state: unit 1 named Fatorial.txt\n",
                       testing_support::kFactorialsOutput, OpenFailure::Creating},
        PermissionCase{"powers, input not readable", Program::Powers, 0777, 0200,
                       "open: Permission denied\n"
                       "apparent state: unit 1 named PotenciasEntrada.txt\n",
                       testing_support::kPowersInput, OpenFailure::Reading}));

TEST(InputNameTest, DirectoryAtTheInputsNameIsRefusedAtOpen) {
  ScratchDir dir;
  ASSERT_EQ(mkdir(dir.file(kInput).c_str(), 0755), 0);
  RunResult result = testing_support::run_program(programs().powers, dir.path());
  EXPECT_EQ(result.ending, Ending::Abnormal) << result.describe();
  EXPECT_EQ(result.standard_error,
            "open: Is a directory\napparent state: unit 1 named PotenciasEntrada.txt\n" +
                testing_support::open_failure_line(dir.path(), testing_support::kPowersInput,
                                                   OpenFailure::Reading));
  EXPECT_FALSE(dir.read(kOutput));
}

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

enum class PipeSignalAtStart { Default, Blocked, PendingAndBlocked };

// In the child.
void standard_error_to_a_closed_pipe(PipeSignalAtStart state) {
  int ends[2];
  if (pipe(ends) != 0 || dup2(ends[1], 2) < 0)
    _exit(126);
  close(ends[0]);
  close(ends[1]);
  std::signal(SIGPIPE, SIG_DFL);
  if (state == PipeSignalAtStart::Default)
    return;
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  sigprocmask(SIG_BLOCK, &pipe_signal, nullptr);
  if (state == PipeSignalAtStart::PendingAndBlocked)
    raise(SIGPIPE);
}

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

// ---------------------------------------------------------------------------
// Something already at the output's name is never followed or changed.

enum class AtTheName { DanglingLink, LinkToAFile, Directory, EarlierOutput };

struct ExistingOutputCase {
  const char *what;
  Program program;
  AtTheName at_the_name;
};

void PrintTo(const ExistingOutputCase &c, std::ostream *out) { *out << c.what; }

class ExistingOutputTest : public testing::TestWithParam<ExistingOutputCase> {};

TEST_P(ExistingOutputTest, IsNeitherFollowedNorChanged) {
  const ExistingOutputCase &c = GetParam();
  ScratchDir dir;
  const char *output = output_of(c.program);
  if (c.program == Program::Powers)
    dir.write(kInput, "1\n2 3\n");
  switch (c.at_the_name) {
  case AtTheName::DanglingLink:
    ASSERT_EQ(symlink("target.txt", dir.file(output).c_str()), 0);
    break;
  case AtTheName::LinkToAFile:
    dir.write("target.txt", "kept\n");
    ASSERT_EQ(symlink("target.txt", dir.file(output).c_str()), 0);
    break;
  case AtTheName::Directory:
    ASSERT_EQ(mkdir(dir.file(output).c_str(), 0755), 0);
    break;
  case AtTheName::EarlierOutput:
    ASSERT_EQ(testing_support::run_program(path_of(c.program), dir.path()).ending, Ending::Success);
    break;
  }
  const std::optional<std::string> earlier = dir.read(output);
  RunResult result = testing_support::run_program(path_of(c.program), dir.path());
  EXPECT_EQ(result.ending, Ending::Abnormal) << result.describe();
  EXPECT_EQ(result.standard_error,
            "open: 'new' file exists\n" + apparent_state(output_file_of(c.program)) +
                testing_support::open_failure_line(dir.path(), output_file_of(c.program),
                                                   OpenFailure::InTheWay));
  EXPECT_EQ(dir.read("target.txt"), c.at_the_name == AtTheName::LinkToAFile
                                        ? std::optional<std::string>("kept\n")
                                        : std::nullopt);
  struct stat status;
  ASSERT_EQ(lstat(dir.file(output).c_str(), &status), 0);
  EXPECT_EQ(S_ISDIR(status.st_mode), c.at_the_name == AtTheName::Directory);
  EXPECT_EQ(S_ISLNK(status.st_mode),
            c.at_the_name == AtTheName::DanglingLink || c.at_the_name == AtTheName::LinkToAFile);
  if (c.at_the_name == AtTheName::EarlierOutput) {
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(dir.read(output), earlier);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExistingOutputTest,
    testing::Values(
        ExistingOutputCase{"factorials, dangling link", Program::Factorials,
                           AtTheName::DanglingLink},
        ExistingOutputCase{"factorials, link to a file", Program::Factorials,
                           AtTheName::LinkToAFile},
        ExistingOutputCase{"factorials, directory", Program::Factorials, AtTheName::Directory},
        ExistingOutputCase{"factorials, earlier output", Program::Factorials,
                           AtTheName::EarlierOutput},
        ExistingOutputCase{"powers, dangling link", Program::Powers, AtTheName::DanglingLink},
        ExistingOutputCase{"powers, link to a file", Program::Powers, AtTheName::LinkToAFile},
        ExistingOutputCase{"powers, directory", Program::Powers, AtTheName::Directory},
        ExistingOutputCase{"powers, earlier output", Program::Powers, AtTheName::EarlierOutput}));

// ---------------------------------------------------------------------------
// An end of the input, once met, is final: what a terminal or a growing file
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

std::string descriptor_target(pid_t pid, std::uint64_t fd) {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd),
                                       error)
      .string();
}

constexpr int kTracingRefused = 126;

// In the child, after whatever else it sets up.
void ask_to_be_traced() {
  if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
    _exit(kTracingRefused);
}

enum class FileCall { Other, Read, Write };

// An i386 program on an x86_64 kernel makes the i386 calls, numbered apart.
FileCall kind_of(const __ptrace_syscall_info &call) {
#ifdef __x86_64__
  constexpr std::uint64_t kI386Read = 3, kI386Write = 4, kI386Pread64 = 180;
  if (call.arch == AUDIT_ARCH_I386)
    return call.entry.nr == kI386Read || call.entry.nr == kI386Pread64 ? FileCall::Read
           : call.entry.nr == kI386Write                               ? FileCall::Write
                                                                       : FileCall::Other;
#endif
  return call.entry.nr == SYS_read || call.entry.nr == SYS_pread64 ? FileCall::Read
         : call.entry.nr == SYS_write                              ? FileCall::Write
                                                                   : FileCall::Other;
}

// A read or write that the traced program made, as it returns.
struct TracedCall {
  FileCall kind = FileCall::Other;
  std::string file; // canonical path
  std::uint64_t length = 0;
  std::int64_t result = 0;
};

enum class Tracing { Acted, NeverActed, Unavailable };

// Traces the program's system calls, and hands each read or write, as it
// returns, to act while the program stands still; once act returns true
// the program goes on untraced. What the program does after that is up to
// it alone: no timing decides.
RunResult run_traced(const std::string &program, const ScratchDir &dir, RunOptions options,
                     const std::function<bool(pid_t, const TracedCall &)> &act, Tracing &tracing) {
  RunningProgram running(program, dir.path(), options);
  const pid_t pid = running.pid();
  bool started = false;
  TracedCall current;
  tracing = Tracing::NeverActed;
  while (tracing == Tracing::NeverActed) {
    siginfo_t info{};
    // Only peeks, so that an end is left for wait() to collect.
    if (waitid(P_PID, pid, &info, WEXITED | WSTOPPED | WNOWAIT) != 0 ||
        (info.si_code != CLD_TRAPPED && info.si_code != CLD_STOPPED))
      break;
    int status = 0;
    waitpid(pid, &status, 0);
    int pass_on = 0;
    if (!started) { // stopped at its exec
      ptrace(PTRACE_SETOPTIONS, pid, nullptr,
             PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL);
      started = true;
    } else if (WSTOPSIG(status) == (SIGTRAP | 0x80)) {
      __ptrace_syscall_info call{};
      if (ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof call, &call) <= 0) { // Linux before 5.3
        ptrace(PTRACE_DETACH, pid, nullptr, 0);
        tracing = Tracing::Unavailable;
        break;
      }
      if (call.op == PTRACE_SYSCALL_INFO_ENTRY) {
        current.kind = kind_of(call);
        if (current.kind != FileCall::Other) {
          current.file = descriptor_target(pid, call.entry.args[0]);
          current.length = call.entry.args[2];
        }
      } else if (call.op == PTRACE_SYSCALL_INFO_EXIT && current.kind != FileCall::Other) {
        current.result = call.exit.rval;
        if (act(pid, current)) {
          if (ptrace(PTRACE_DETACH, pid, nullptr, 0) == 0)
            tracing = Tracing::Acted;
          continue;
        }
      }
    } else if (status >> 16 == 0) { // a signal, not an event of the tracing
      pass_on = WSTOPSIG(status);
    }
    ptrace(PTRACE_SYSCALL, pid, nullptr, pass_on);
  }
  RunResult result = running.wait();
  if (tracing == Tracing::NeverActed && WIFEXITED(result.status) &&
      WEXITSTATUS(result.status) == kTracingRefused)
    tracing = Tracing::Unavailable;
  return result;
}

// run_traced for a test: no result, and the test skipped or failed, where
// nothing can be traced here or act never acted (for want of what_it_needs).
void run_traced_in_test(const std::string &program, const ScratchDir &dir, RunOptions options,
                        const std::function<bool(pid_t, const TracedCall &)> &act,
                        const char *what_it_needs, std::optional<RunResult> &ran) {
  Tracing tracing = Tracing::NeverActed;
  RunResult result = run_traced(program, dir, std::move(options), act, tracing);
  if (tracing == Tracing::Unavailable)
    GTEST_SKIP() << "a child's system calls cannot be traced here";
  ASSERT_EQ(tracing, Tracing::Acted) << what_it_needs << ": " << result.describe();
  ran = result;
}

std::string canonical_path(const std::string &file) {
  return std::filesystem::weakly_canonical(file).string();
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

// ---------------------------------------------------------------------------
// Large inputs, written and checked a piece at a time so that the test
// process stays small: its resident set is carried into the child's peak.

// Pair k is "k 1": record k is "  k." and tells its place in the file.
constexpr int kManyPairs = 1000000;

void write_numbered_pairs(const ScratchDir &dir, int count) {
  std::ofstream out(dir.file(kInput), std::ios::binary);
  out << count << "\n";
  for (int k = 1; k <= count; ++k)
    out << k << " 1\n";
  ASSERT_TRUE(out.good());
}

// How many records the file holds, each checked against "  k."; fails the
// test on a wrong or partial record.
int count_numbered_records(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  const std::string end = records("\n");
  std::string text;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0);
  int count = 0;
  std::streamoff position = 0;
  while (position < size) {
    const std::string expected = "  " + std::to_string(count + 1) + "." + end;
    text.resize(expected.size());
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.gcount() != static_cast<std::streamsize>(expected.size()) || text != expected) {
      ADD_FAILURE() << "record " << count + 1 << " at byte " << position << " is \""
                    << text.substr(0, static_cast<std::size_t>(in.gcount())) << "\"";
      return count;
    }
    position += static_cast<std::streamoff>(expected.size());
    ++count;
  }
  return count;
}

// Waits until the program has written some output; a missing output after
// a minute means it is not running as it should.
bool wait_for_output(const ScratchDir &dir) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  struct stat status;
  while (std::chrono::steady_clock::now() < deadline) {
    if (stat(dir.file(kOutput).c_str(), &status) == 0 && status.st_size > 0)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

struct SignalCase {
  const char *what;
  int signal;
  std::string report;
  Ending ending; // Other: the signal's own default end
  int times = 1; // sent one after the other
};

// In the child: a signal's default end dumps no core.
void no_core_dump() {
  rlimit none = {0, 0};
  setrlimit(RLIMIT_CORE, &none);
}

void PrintTo(const SignalCase &c, std::ostream *out) { *out << c.what; }

class SignalWhileWritingTest : public testing::TestWithParam<SignalCase> {};

TEST_P(SignalWhileWritingTest, EndsAsTheSignalSaysWithWholeRecords) {
  const SignalCase &c = GetParam();
  if (const char *why = missing(Feature::SignalsOtherThanInterrupt);
      why != nullptr && c.signal != SIGINT)
    GTEST_SKIP() << why;
  ScratchDir dir;
  write_numbered_pairs(dir, kManyPairs);
  RunOptions options;
  options.in_child = no_core_dump;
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
  EXPECT_EQ(result.standard_error, c.report);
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
                    SignalCase{"user signal", SIGUSR1, "", Ending::Other}));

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

// An interrupt, and a hang-up as nohup leaves it.
INSTANTIATE_TEST_SUITE_P(Signals, IgnoredSignalTest, testing::Values(SIGINT, SIGHUP));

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
  for (Feature needed : {Feature::FileSizeLimit, Feature::TracedSystemCalls})
    if (const char *why = missing(needed))
      GTEST_SKIP() << why;
  if (const char *why = missing(Feature::SignalsOtherThanInterrupt);
      why != nullptr && c.signal != SIGINT)
    GTEST_SKIP() << why;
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
                    StrikeCase{"hang-up at the next write", SIGHUP, Strike::AtTheNextWrite}));

// factorials started with standard error closed, and stopped by SIGTERM
// as the write of its fifth record returns: the report has nowhere to go,
// and must not go into the file, which a file opened in standard error's
// place would be. The WRITE under way is taken back whole.
TEST(ClosedStandardStreamsTest, TerminationReportStaysOutOfFactorialsFile) {
  for (Feature needed : {Feature::ClosedStandardStreams, Feature::TracedSystemCalls,
                         Feature::SignalsOtherThanInterrupt})
    if (const char *why = missing(needed))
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

// ---------------------------------------------------------------------------
// Calls that fail as a failing disk or file system makes them, by a library
// preloaded into the program.

struct InjectedFaultCase {
  const char *what;
  Program program;
  std::string input; // powers only
  std::string plan;  // see fault_injection.cpp
  Ending ending;
  std::string report; // whole
  std::string output; // records, "\n" ending each
};

void PrintTo(const InjectedFaultCase &c, std::ostream *out) { *out << c.what; }

class InjectedFaultTest : public testing::TestWithParam<InjectedFaultCase> {};

TEST_P(InjectedFaultTest, IsReportedWithWholeRecords) {
  if (const char *why = missing(Feature::InjectedFaults))
    GTEST_SKIP() << why;
  const InjectedFaultCase &c = GetParam();
  ScratchDir dir;
  if (c.program == Program::Powers)
    dir.write(kInput, c.input);
  RunOptions options;
  options.in_child = [plan = c.plan] { testing_support::inject_faults(plan); };
  RunResult result = testing_support::run_program(path_of(c.program), dir.path(), options);
  EXPECT_EQ(result.ending, c.ending) << result.describe();
  EXPECT_EQ(result.standard_error, c.report);
  EXPECT_EQ(dir.read(output_of(c.program)), records(c.output));
}

// The report of a failure while unit 1, the input, is read, or after it.
std::string input_report(const std::string &first_line, const char *lately) {
  return first_line + "\n" + apparent_state(testing_support::kPowersInput) +
         "last format: list io\nlately " + lately + " sequential formatted external IO\n";
}

const std::string kFourPowers = "  8.\n  16.\n  32.\n  64.\n";

INSTANTIATE_TEST_SUITE_P(
    Writes, InjectedFaultTest,
    testing::Values(
        InjectedFaultCase{"writes that take two bytes at a time", Program::Powers, kFourPairs,
                          "write:PotenciasSaida.txt:pieces=2", Ending::Success, "", kFourPowers},
        // A file system that takes nothing and says nothing: the loop
        // must not spin.
        InjectedFaultCase{"a write that takes nothing", Program::Powers, kFourPairs,
                          "write:PotenciasSaida.txt:zero@3", Ending::Abnormal,
                          write_report(Program::Powers, "Input/output error", 2), "  8.\n  16.\n"},
        InjectedFaultCase{"part of a record, then nothing", Program::Factorials, "",
                          "write:Fatorial.txt:pieces=1@3 write:Fatorial.txt:zero@4",
                          Ending::Abnormal,
                          write_report(Program::Factorials, "Input/output error", 2), " 1\n 1\n"},
        // The part of the third record stays, and the report says why.
        InjectedFaultCase{
            "a cut-back that fails", Program::Powers, kFourPairs,
            "write:PotenciasSaida.txt:pieces=3@3 write:PotenciasSaida.txt:fail=ENOSPC@4 "
            "ftruncate:PotenciasSaida.txt:fail=EIO",
            Ending::Abnormal,
            "write end: No space left on device\ntake back: Input/output error\n" +
                apparent_state(testing_support::kPowersOutput) +
                "last format: list io\nlately writing sequential formatted external IO\n" +
                testing_support::records_line(testing_support::kPowersOutput, 2),
            "  8.\n  16.\n  3"}));

INSTANTIATE_TEST_SUITE_P(
    Reads, InjectedFaultTest,
    testing::Values(
        InjectedFaultCase{"the input a byte at a time", Program::Powers,
                          "3\n2 3\n-2.5e-1 -1\n1.5 2\n", "read:PotenciasEntrada.txt:pieces=1",
                          Ending::Success, "", "  8.\n -4.\n  2.25\n"},
        InjectedFaultCase{"the first read fails", Program::Powers, "1\n2 3\n",
                          "read:PotenciasEntrada.txt:fail=EIO", Ending::Abnormal,
                          input_report("list in: Input/output error", "reading") +
                              "PotenciasEntrada.txt:1: read 1 could read no further after 0 "
                              "items; no byte could be read\n",
                          ""},
        InjectedFaultCase{"a read fails inside a value", Program::Powers, "2\n2 3\n45 5\n",
                          "read:PotenciasEntrada.txt:pieces=8 read:PotenciasEntrada.txt:fail=EIO@2",
                          Ending::Abnormal,
                          input_report("list in: Input/output error", "reading") +
                              "PotenciasEntrada.txt:3: read 3 could read no further after 1 item\n",
                          "  8.\n"},
        // The failure comes as the rest of the record is skipped, after
        // the last pair: it must not pass for the end of the input.
        InjectedFaultCase{
            "a read fails at a READ's end", Program::Powers, "1\n2 3 xxxxxxxxxxxxxxxx\n",
            "read:PotenciasEntrada.txt:pieces=8 read:PotenciasEntrada.txt:fail=EIO@2",
            Ending::Abnormal,
            input_report("read end: Input/output error", "reading") +
                "PotenciasEntrada.txt:2: read 2 could read no further after 2 items\n",
            ""},
        // fstat only tells a directory; the reads say whether the file
        // can be read.
        InjectedFaultCase{"fstat fails on the input", Program::Powers, "1\n2 3\n",
                          "fstat:PotenciasEntrada.txt:fail=EIO", Ending::Success, "", "  8.\n"}));

// The way NFS and disk quotas report a write that failed late.
INSTANTIATE_TEST_SUITE_P(
    Closes, InjectedFaultTest,
    testing::Values(
        InjectedFaultCase{"close of the output fails", Program::Powers, kFourPairs,
                          "close:PotenciasSaida.txt:fail=EIO", Ending::Abnormal,
                          "close: Input/output error\n" +
                              apparent_state(testing_support::kPowersOutput) +
                              "last format: list io\n"
                              "lately writing sequential formatted external IO\n" +
                              testing_support::records_line(testing_support::kPowersOutput, 4),
                          kFourPowers},
        InjectedFaultCase{"close of the input fails", Program::Powers, kFourPairs,
                          "close:PotenciasEntrada.txt:fail=EIO", Ending::Abnormal,
                          input_report("close: Input/output error", "writing"), kFourPowers}));

// An input huge in one dimension is read in the memory of a small one.
struct HugeInputCase {
  const char *what;
  std::function<void(std::ofstream &)> write_input;
  Ending ending;
  std::string report; // first line; empty: nothing printed
  std::string output;
};

void PrintTo(const HugeInputCase &c, std::ostream *out) { *out << c.what; }

class HugeInputTest : public testing::TestWithParam<HugeInputCase> {};

// Copies of text, a chunk at a time.
void write_copies(std::ofstream &out, char c, std::size_t copies) {
  const std::string chunk(1 << 16, c);
  for (; copies >= chunk.size(); copies -= chunk.size())
    out << chunk;
  out << chunk.substr(0, copies);
}

// Far more than a reader that kept a line or a number would need.
constexpr long kGrowthAllowedKib = 1024;

TEST_P(HugeInputTest, ReadsInBoundedMemory) {
  const HugeInputCase &c = GetParam();
  ScratchDir small;
  small.write(kInput, "1\n2 3\n");
  RunResult baseline = testing_support::run_program(programs().powers, small.path());
  ASSERT_EQ(baseline.ending, Ending::Success) << baseline.describe();

  ScratchDir dir;
  {
    std::ofstream out(dir.file(kInput), std::ios::binary);
    c.write_input(out);
    ASSERT_TRUE(out.good());
  }
  RunResult result = testing_support::run_program(programs().powers, dir.path());
  EXPECT_EQ(result.ending, c.ending) << result.describe();
  if (c.report.empty())
    EXPECT_EQ(result.standard_error, "");
  else
    EXPECT_EQ(result.first_error_line(), c.report);
  EXPECT_EQ(dir.read(kOutput), records(c.output));
  EXPECT_LE(result.peak_rss_kib, baseline.peak_rss_kib + kGrowthAllowedKib)
      << "peak of a small run: " << baseline.peak_rss_kib << " KiB";
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, HugeInputTest,
    testing::Values(HugeInputCase{"100 MB of blanks before the count",
                                  [](std::ofstream &out) {
                                    write_copies(out, ' ', 100 << 20);
                                    out << "1\n2 3\n";
                                  },
                                  Ending::Success, "", "  8.\n"},
                    // 10^999999 times 10^-999998: ten, whose reciprocal is written.
                    HugeInputCase{"a base of a million digits",
                                  [](std::ofstream &out) {
                                    out << "1\n1";
                                    write_copies(out, '0', 999999);
                                    out << "E-999998 -1\n";
                                  },
                                  Ending::Success, "", "  0.100000001\n"},
                    HugeInputCase{"a count after a million zeros",
                                  [](std::ofstream &out) {
                                    write_copies(out, '0', 1000000);
                                    out << "2\n2 3\n3 2\n";
                                  },
                                  Ending::Success, "", "  8.\n  9.\n"},
                    HugeInputCase{"the largest count with two pairs",
                                  [](std::ofstream &out) { out << "2147483647\n2 3\n3 2\n"; },
                                  Ending::Abnormal, "list in: end of file", "  8.\n  9.\n"}));

} // namespace
