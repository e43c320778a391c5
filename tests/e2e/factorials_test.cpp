#include <gtest/gtest.h>
#include <string>

#include "program_run.h"

namespace {

using testing_support::Ending;
using testing_support::programs;
using testing_support::records;
using testing_support::RunResult;
using testing_support::ScratchDir;

// 0! to 12!, worked out here rather than copied from a run.
std::string factorial_records() {
  std::string text;
  int product = 1;
  for (int n = 0; n <= 12; ++n) {
    if (n > 0)
      product *= n;
    text += " " + std::to_string(product) + "\n";
  }
  return text;
}

TEST(FactorialsTest, WritesThirteenRecords) {
  ScratchDir dir;
  RunResult result = testing_support::run_program(programs().factorials, dir.path());
  EXPECT_EQ(result.ending, Ending::Success) << result.describe();
  EXPECT_EQ(result.standard_error, "");
  EXPECT_EQ(result.standard_output, "");
  EXPECT_EQ(dir.read("Fatorial.txt"), records(factorial_records()));
}

TEST(FactorialsTest, SecondRunLeavesTheFileAsItWas) {
  ScratchDir dir;
  dir.write("Fatorial.txt", "earlier\n");
  RunResult result = testing_support::run_program(programs().factorials, dir.path());
  EXPECT_EQ(result.ending, Ending::Abnormal);
  EXPECT_EQ(result.standard_error, "open: 'new' file exists\n"
                                   "apparent state: unit 1 named Fatorial.txt\n");
  EXPECT_EQ(dir.read("Fatorial.txt"), "earlier\n");
}

} // namespace
