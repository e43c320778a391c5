// Tracing a program's reads and writes of its files, so that a test acts
// at one chosen system call while the program stands still: no timing
// decides what the program has done by then. Linux only.
#ifndef TESTS_TRACER_H
#define TESTS_TRACER_H

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>

#include "program_run.h"

namespace testing_support {

// In the child, after whatever else it sets up.
void ask_to_be_traced();

enum class FileCall { Other, Read, Write };

// A read or write that the traced program made, as it returns.
struct TracedCall {
  FileCall kind = FileCall::Other;
  std::string file; // canonical path
  std::uint64_t length = 0;
  std::int64_t result = 0;
};

enum class Tracing { Acted, NeverActed, Unavailable };

using TracedAction = std::function<bool(pid_t, const TracedCall &)>;

// Traces the program's system calls, and hands each read or write, as it
// returns, to act while the program stands still; once act returns true
// the program goes on untraced. The child must have called
// ask_to_be_traced.
RunResult run_traced(const std::string &program, const ScratchDir &dir, RunOptions options,
                     const TracedAction &act, Tracing &tracing);

// run_traced for a test: no result, and the test skipped or failed, where
// nothing can be traced here or act never acted (for want of what_it_needs).
void run_traced_in_test(const std::string &program, const ScratchDir &dir, RunOptions options,
                        const TracedAction &act, const char *what_it_needs,
                        std::optional<RunResult> &ran);

// A file's name as TracedCall::file gives it.
std::string canonical_path(const std::string &file);

} // namespace testing_support

#endif
