// What the end-to-end tests expect of the platform the programs were built
// for: how its files and reports end their lines, how its C library spells
// reals, how an abnormal end shows, and what it cannot do. The programs run
// natively, under qemu-user (--platform=qemu), or as Windows programs under
// Wine (--platform=windows).
#ifndef TESTS_PLATFORM_H
#define TESTS_PLATFORM_H

#include <initializer_list>
#include <string>

namespace testing_support {

enum class Platform {
  Posix,
  // Linux programs of another processor under qemu-user.
  Qemu,
  Windows,
};

// Turns an expectation written as the programs write it on POSIX ("\n"
// ending each record, glibc's "%.9G") into the platform's bytes.
std::string records(const std::string &text);

// The inverse for whole output files, for comparing the programs under test
// with the reference: the platform's record ends and spellings of reals
// turned into the POSIX build's, and a real that the platform's C library
// rounded away from zero at an exact tie of the ninth digit rounded to
// even, as glibc does.
std::string posix_records(const std::string &output);

// Standard error as the programs wrote it, with the platform's line ends
// turned into "\n". A line end that is not the platform's is marked, so that
// it fails a comparison.
std::string report_lines(const std::string &text, Platform platform);

// A file in directory by its full path, as the programs' reports spell it:
// on Windows the Wine drive of the root and backslashes.
std::string full_path(const std::string &directory, const std::string &name);

// Whether a status from waitpid is the platform's abnormal end: SIGABRT on
// POSIX, exit status 3 (what abort gives) on Windows.
bool is_abnormal_end(int status, Platform platform);

// Whether a Ctrl+Z byte (0x1A) ends the input, as in a text-mode stream on
// Windows; elsewhere it is an ordinary byte.
bool input_ends_at_ctrl_z();

// What some tests need and a platform may lack.
enum class Feature {
  // Running the program as another user (the permission tests as root).
  RunAsAnotherUser,
  // A file-size limit set before exec holds for the program's writes, which
  // fail with EFBIG.
  FileSizeLimit,
  // SIGTERM, SIGABRT and SIGFPE sent from outside run the program's
  // handlers.
  SignalsOtherThanInterrupt,
  // SIGINT ignored by the starter stays ignored in the program.
  InheritedIgnoredInterrupt,
  // The program may be started with standard streams closed.
  ClosedStandardStreams,
  // A write to a pipe without a reader raises SIGPIPE.
  PipeSignal,
  // A terminal may be the input file, read a line at a time.
  TerminalAsInput,
  // A named pipe may be the input file.
  FifoAsInput,
  // The program's reads and writes of its files are system calls of the
  // process the test starts, which the test can trace.
  TracedSystemCalls,
  // A library preloaded into the program can make its calls fail.
  InjectedFaults,
  // A signal's default end leaves a core file of the program, and the
  // status says so, where the limits allow one.
  CoreDumps,
  // A stack limit set before exec is the program's stack.
  StackLimit,
};

// Null when the programs under test have the feature; else why not, for
// GTEST_SKIP.
const char *missing(Feature feature);
// The same for the first of the features that the programs lack.
const char *missing(std::initializer_list<Feature> features);

} // namespace testing_support

#endif
