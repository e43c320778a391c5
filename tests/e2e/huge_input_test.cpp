// An input huge in one dimension is read in the memory of a small one.
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>

#include "fault_setup.h"

namespace {

using namespace fault_setup;
using namespace testing_support;

// Runs the program on a two-line input, then on the input a case writes, and requires the second
// run's peak memory to stay within a fixed margin of the first. Measuring against a real small run
// leaves out what the process needs merely to start. Ending, first error line and output are
// checked as well, so an input refused early cannot pass for one read cheaply.
struct HugeInputCase {
  const char *what;
  // Writes to the stream instead of returning text, so the table itself never holds the 100 MB.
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
  // The count is unsigned, so the loop must stop before a subtraction would wrap: 999999 copies
  // make 15 chunks of 65536 and leave 16959 for the last write.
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
  // The peak of a failed small run would be no yardstick, so the test stops here.
  ASSERT_EQ(baseline.ending, Ending::Success) << baseline.describe();

  ScratchDir dir;
  {
    // The block closes the stream, and so flushes it, before the program opens the file.
    std::ofstream out(dir.file(kInput), std::ios::binary);
    c.write_input(out);
    ASSERT_TRUE(out.good());
  }
  RunResult result = testing_support::run_program(programs().powers, dir.path());
  EXPECT_EQ(result.ending, c.ending) << result.describe();
  expect_first_error_line(result, c.report);
  EXPECT_EQ(dir.read(kOutput), records(c.output));
  EXPECT_LE(result.peak_rss_kib, baseline.peak_rss_kib + kGrowthAllowedKib)
      << "peak of a small run: " << baseline.peak_rss_kib << " KiB";
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, HugeInputTest,
    testing::Values(HugeInputCase{"100 MB of blanks before the count",
                                  [](std::ofstream &out) {
                                    // 104857600 bytes, a hundred times the 1024 KiB allowed:
                                    // keeping the blanks would show at once.
                                    write_copies(out, ' ', 100 << 20);
                                    out << "1\n2 3\n";
                                  },
                                  Ending::Success, "", "  8.\n"},
                    // 10^999999 times 10^-999998: ten, whose reciprocal is written.
                    HugeInputCase{"a base of a million digits",
                                  [](std::ofstream &out) {
                                    // Neither factor fits a floating-point type of usual size,
                                    // only their product does, so digits and exponent have to be
                                    // weighed together.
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
