/*
 * Runs the factorials program in a scratch directory and compares the file it writes, byte for
 * byte, with the committed example, once that example is known to hold 13 lines.
 */
#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

#include "program_files.h"
#include "program_run.h"

namespace {

using testing_support::Ending;
using testing_support::programs;
using testing_support::records;
using testing_support::RunResult;
using testing_support::ScratchDir;

// The committed example: " 1", " 1", " 2", " 6", ... " 479001600".
std::string example_records() {
  std::ifstream in(std::string(EXAMPLES_DIR) + "/Fatorial.txt", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(FactorialsTest, WritesThirteenRecords) {
  const std::string expected = example_records();
  // An example that cannot be opened reads as an empty string; this stops the test there, before
  // the program is blamed for it.
  ASSERT_EQ(std::count(expected.begin(), expected.end(), '\n'), 13) << "0! to 12! in the example";
  ScratchDir dir;
  RunResult result = testing_support::run_program(programs().factorials, dir.path());
  EXPECT_EQ(result.ending, Ending::Success) << result.describe();
  EXPECT_EQ(result.standard_error, "");
  EXPECT_EQ(result.standard_output, "");
  EXPECT_EQ(dir.read(testing_support::kFactorialsOutput.name), records(expected));
}

} // namespace
