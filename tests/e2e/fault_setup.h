// What the end-to-end fault tests share: either program as a choice, the
// report of a failed WRITE, what a child sets up before it runs the
// program, and large numbered inputs written and checked a piece at a time.
#ifndef TESTS_E2E_FAULT_SETUP_H
#define TESTS_E2E_FAULT_SETUP_H

#include <string>
#include <sys/resource.h>

#include "program_files.h"
#include "program_run.h"

namespace fault_setup {

inline constexpr const char *kInput = testing_support::kPowersInput.name;
inline constexpr const char *kOutput = testing_support::kPowersOutput.name;

enum class Program { Powers, Factorials };

const std::string &path_of(Program program);
const testing_support::ProgramFile &output_file_of(Program program);
const char *output_of(Program program);

// The report of a failed WRITE on the output unit, after records whole
// records.
std::string write_report(Program program, const std::string &reason, int records);

inline const std::string kFourPairs = "4\n2 3\n2 4\n2 5\n2 6\n";

// In the child. SIGXFSZ stays at its default action, which ends the process
// at the limit unless the run-time sees to it that the write fails instead.
void limit_file_size(rlim_t limit);

// In the child: a signal's default end dumps no core.
void no_core_dump();

// In the child: standard error is a pipe whose reader is gone, with SIGPIPE
// in the state given.
enum class PipeSignalAtStart { Default, Blocked, PendingAndBlocked };
void standard_error_to_a_closed_pipe(PipeSignalAtStart state);

// Large inputs, written and checked a piece at a time so that the test
// process stays small: its resident set is carried into the child's peak.
// Pair k is "k 1": record k is "  k." and tells its place in the file.
inline constexpr int kManyPairs = 1000000;

void write_numbered_pairs(const testing_support::ScratchDir &dir, int count);

// How many records the file holds, each checked against "  k."; fails the
// test on a wrong or partial record.
int count_numbered_records(const std::string &path);

// Waits until the program has written some output; a missing output after
// a minute means it is not running as it should.
bool wait_for_output(const testing_support::ScratchDir &dir);

} // namespace fault_setup

#endif
