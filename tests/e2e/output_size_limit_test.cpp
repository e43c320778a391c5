// The output cannot grow past a file-size limit: the records before the
// limit stay whole, and the report says how many there are.
#include <algorithm>
#include <gtest/gtest.h>
#include <string>

#include "fault_setup.h"

namespace {

using namespace fault_setup;
using namespace testing_support;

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

INSTANTIATE_TEST_SUITE_P(
    Limits, OutputSizeLimitTest,
    testing::Values(SizeLimitCase{"powers, limit at a record's end", Program::Powers, kFourPairs,
                                  "  8.\n  16.\n", 0},
                    // The third record goes out in part and is taken back.
                    SizeLimitCase{"powers, limit inside the third record", Program::Powers,
                                  kFourPairs, "  8.\n  16.\n", 3},
                    // "1 whole record", in the singular.
                    SizeLimitCase{"powers, limit inside the second record", Program::Powers,
                                  kFourPairs, "  8.\n", 2},
                    SizeLimitCase{"factorials, limit at a record's end", Program::Factorials, "",
                                  " 1\n 1\n", 0},
                    SizeLimitCase{"factorials, limit inside the third record", Program::Factorials,
                                  "", " 1\n 1\n", 1}));

} // namespace
