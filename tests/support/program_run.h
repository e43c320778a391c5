// Runs the built programs as a user would: in a directory of their own, and
// tells how they ended.
#ifndef TESTS_PROGRAM_RUN_H
#define TESTS_PROGRAM_RUN_H

#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "platform.h"

namespace testing_support {

// A fresh directory, removed with everything in it.
class ScratchDir {
public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir &) = delete;
  ScratchDir &operator=(const ScratchDir &) = delete;

  const std::string &path() const { return path_; }
  std::string file(const std::string &name) const { return path_ + "/" + name; }
  void write(const std::string &name, const std::string &contents) const;
  // Null when the file does not exist.
  std::optional<std::string> read(const std::string &name) const;

private:
  std::string path_;
};

enum class Ending { Success, Abnormal, ExitOne, Other };

struct RunResult {
  Ending ending = Ending::Other;
  int status = 0; // as from waitpid
  std::string standard_error;
  std::string standard_output;
  // The child's peak resident set. It includes what the test process had
  // resident when it forked, which the kernel carries over at exec: compare
  // runs started from the same test, not absolute figures.
  long peak_rss_kib = 0;

  std::string first_error_line() const;
  std::string describe() const;
};

// Expects the report to begin with first_line; an empty first_line expects
// nothing on standard error.
void expect_first_error_line(const RunResult &result, const std::string &first_line);

struct RunOptions {
  // After the program's name.
  std::vector<std::string> arguments;
  // Runs in the child just before exec: limits, signal dispositions, user.
  std::function<void()> in_child;
  std::string standard_input;
  // Standard error through a pipe instead of a file, which a file-size
  // limit set in in_child would cut short. For reports, not for output
  // that might fill the pipe before the test waits.
  bool error_through_pipe = false;
};

// The programs under test and how to start them: set by the test main from
// its command line (--powers=PATH --factorials=PATH [--powers-check=PATH] [--launcher=CMD]...
// [--platform=qemu|windows] [--fault-library=PATH]), and for the conformance test the same sources
// built against the system's libf2c (--powers-reference=PATH
// --factorials-reference=PATH) and, for a cross build, the native build's
// powers (--powers-native=PATH).
struct Programs {
  std::string powers;
  std::string factorials;
  std::string powers_check;     // empty: its tests skip
  std::string powers_reference; // empty: no reference build
  std::string factorials_reference;
  std::string powers_native; // empty: not a cross build
  // Both for the programs under test only; the references and the native
  // powers run natively.
  std::vector<std::string> launcher; // e.g. an emulator
  Platform platform = Platform::Posix;
  // A library that makes chosen calls of the programs under test fail
  // (fault_injection.cpp); empty: none they can load.
  std::string fault_library;
};
const Programs &programs();
void parse_program_arguments(int argc, char **argv);

RunResult run_program(const std::string &program, const std::string &directory,
                      const RunOptions &options = {});

// In the child: preloads the fault library into the program under test,
// with the faults that plan names (see fault_injection.cpp).
void inject_faults(const std::string &plan);

// What the handler that the fault library sets for PRELOADED_HANDLER
// writes on standard error.
inline constexpr char kPreloadedHandlerLine[] = "the preloaded handler ran\n";

// Started in the background, for tests that signal it while it runs.
class RunningProgram {
public:
  RunningProgram(const std::string &program, const std::string &directory,
                 const RunOptions &options = {});
  ~RunningProgram();
  pid_t pid() const { return pid_; }
  RunResult wait();

private:
  pid_t pid_ = -1;
  int error_file_ = -1;
  int output_file_ = -1;
  int error_pipe_ = -1;
  Platform platform_;
};

} // namespace testing_support

#endif
