/*
 * Runs a program under ptrace, stopping it at the entry and exit of its system calls until a
 * callback has done its work at one of them. An entry stop gives the call's number and arguments,
 * the matching exit stop its result, and the loop joins the two before it asks the callback. The
 * child asks for the tracing itself, and says by a reserved exit status that it was refused. After
 * the loop the run is collected like an untraced one.
 */
#include "tracer.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

namespace {

std::string descriptor_target(pid_t pid, std::uint64_t fd) {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd),
                                       error)
      .string();
}

constexpr int kTracingRefused = 126;

// An i386 program on an x86_64 kernel makes the i386 calls, numbered apart.
FileCall kind_of(const __ptrace_syscall_info &call) {
#ifdef __x86_64__
  // On x86_64 the numbers 3 and 4 mean close and stat, so the architecture has to be checked
  // before the number.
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

} // namespace

void ask_to_be_traced() {
  // _exit ends the forked child without running the exit handlers or flushing the stdio buffers it
  // inherited from the test process.
  if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
    _exit(kTracingRefused);
}

RunResult run_traced(const std::string &program, const ScratchDir &dir, RunOptions options,
                     const TracedAction &act, Tracing &tracing) {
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
      // TRACESYSGOOD sets bit 0x80 in the stop signal of a system call, which tells it from a real
      // SIGTRAP. EXITKILL kills the program if the test process dies.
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
      // An exit stop carries neither number nor arguments, so current keeps them from the entry
      // stop.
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
      // A signal stop holds the signal back; unless it is handed on at the resume, the program
      // never gets it.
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

// The skip and the assertion return from this function alone, so the caller must check that ran
// holds a value before going on.
void run_traced_in_test(const std::string &program, const ScratchDir &dir, RunOptions options,
                        const TracedAction &act, const char *what_it_needs,
                        std::optional<RunResult> &ran) {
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

} // namespace testing_support
