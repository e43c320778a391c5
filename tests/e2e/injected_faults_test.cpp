// Calls that fail as a failing disk or file system makes them, by a library
// preloaded into the program.
#include <gtest/gtest.h>
#include <string>

#include "fault_setup.h"

namespace {

using namespace fault_setup;
using namespace testing_support;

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
  EXPECT_EQ(result.standard_error, testing_support::located_in(dir.path(), c.report));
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
        // The third record's first two bytes go out, then the disk is
        // full: they are taken back.
        InjectedFaultCase{"two bytes at a time, then a full disk", Program::Powers, kFourPairs,
                          "write:PotenciasSaida.txt:pieces=2 "
                          "write:PotenciasSaida.txt:fail=ENOSPC@8",
                          Ending::Abnormal,
                          write_report(Program::Powers, "No space left on device", 2),
                          "  8.\n  16.\n"},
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
        // A value that the failure cut off is not taken: its digits may
        // go on.
        InjectedFaultCase{"a read fails inside a value", Program::Powers, "2\n2 3\n45 5\n",
                          "read:PotenciasEntrada.txt:pieces=8 read:PotenciasEntrada.txt:fail=EIO@2",
                          Ending::Abnormal,
                          input_report("list in: Input/output error", "reading") +
                              "PotenciasEntrada.txt:3: read 3 could read no further after 0 "
                              "items\n",
                          "  8.\n"},
        InjectedFaultCase{"a read fails inside a pair's first value", Program::Powers, "1\n2.5 3\n",
                          "read:PotenciasEntrada.txt:pieces=3 read:PotenciasEntrada.txt:fail=EIO@2",
                          Ending::Abnormal,
                          input_report("list in: Input/output error", "reading") +
                              "PotenciasEntrada.txt:2: read 2 could read no further after 0 "
                              "items\n",
                          ""},
        // The blank after it ends the value: the READ took it.
        InjectedFaultCase{"a read fails after a value's blank", Program::Powers, "1\n2.5 3\n",
                          "read:PotenciasEntrada.txt:pieces=6 read:PotenciasEntrada.txt:fail=EIO@2",
                          Ending::Abnormal,
                          input_report("list in: Input/output error", "reading") +
                              "PotenciasEntrada.txt:2: read 2 could read no further after 1 "
                              "item\n",
                          ""},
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

} // namespace
