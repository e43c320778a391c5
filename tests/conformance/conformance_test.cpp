// The project's programs beside the reference build: the same program
// sources linked against the system's libf2c. Both run on the same input,
// each in a fresh directory; the output file's bytes, how the run ended and
// the report must agree, but for the known differences.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "input_generator.h"
#include "known_differences.h"
#include "program_files.h"
#include "program_run.h"

namespace {

using conformance::Outcome;
using conformance::Provoked;
using testing_support::Ending;
using testing_support::programs;

constexpr const char *kInput = testing_support::kPowersInput.name;
constexpr const char *kOutput = testing_support::kPowersOutput.name;
constexpr const char *kFactorials = testing_support::kFactorialsOutput.name;

// The generated inputs: the same on every platform for a seed.
constexpr std::uint32_t kRandomInputSeed = 4181;
constexpr int kRandomInputs = 300;

// Files put in the directory before a run.
using Files = std::vector<std::pair<std::string, std::string>>;

Outcome run(const std::string &program, const Files &files, const char *output_name) {
  testing_support::ScratchDir dir;
  for (const auto &[name, contents] : files)
    dir.write(name, contents);
  testing_support::RunResult result = testing_support::run_program(program, dir.path());
  // The report names the input by its full path, in a directory of each
  // run's own, as a native or a Windows program spells it: without it,
  // runs compare.
  std::string report = result.standard_error;
  for (const std::string &directory :
       {dir.path() + "/", testing_support::full_path(dir.path(), "")})
    for (std::size_t at; (at = report.find(directory)) != std::string::npos;)
      report.erase(at, directory.size());
  return Outcome{result.ending, dir.read(output_name), report};
}

std::string shown(const std::string &bytes) {
  std::string text = "\"";
  for (unsigned char c : bytes) {
    if (c == '\n')
      text += "\\n";
    else if (c == '\r')
      text += "\\r";
    else if (c == '\t')
      text += "\\t";
    else if (c == '"' || c == '\\')
      text += std::string("\\") + static_cast<char>(c);
    else if (c < 0x20 || c > 0x7e) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", c);
      text += escape;
    } else
      text += static_cast<char>(c);
  }
  return text + "\"";
}

std::string shown(const Outcome &outcome) {
  const char *ending = outcome.ending == Ending::Success    ? "exit 0"
                       : outcome.ending == Ending::Abnormal ? "abort"
                       : outcome.ending == Ending::ExitOne  ? "exit 1"
                                                            : "other end";
  return std::string(ending) + ", output " +
         (outcome.output ? shown(*outcome.output) : std::string("absent")) + ", report " +
         shown(outcome.report);
}

testing::AssertionResult same(const Outcome &ours, const Outcome &theirs, const char *whose) {
  if (ours.ending == theirs.ending && ours.output == theirs.output && ours.report == theirs.report)
    return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "\n  here:      " << shown(ours) << "\n  " << whose << shown(theirs);
}

// A Windows build's records compare in the POSIX build's spelling.
Outcome in_posix_spelling(Outcome outcome) {
  if (outcome.output)
    outcome.output = testing_support::posix_records(*outcome.output);
  return outcome;
}

testing::AssertionResult agree(const std::vector<Provoked> &provoked, Outcome ours,
                               Outcome reference) {
  ours = in_posix_spelling(std::move(ours));
  conformance::normalise(provoked, ours, reference);
  return same(ours, reference, "reference: ");
}

struct PowersRun {
  testing::AssertionResult agreed;
  bool ended_normally; // here
};

PowersRun compare_powers(const std::string &input, const std::vector<Provoked> &provoked) {
  Outcome ours = run(programs().powers, {{kInput, input}}, kOutput);
  Outcome reference = run(programs().powers_reference,
                          {{kInput, conformance::input_for_reference(input)}}, kOutput);
  bool ended_normally = ours.ending == Ending::Success;
  testing::AssertionResult agreed = agree(provoked, std::move(ours), std::move(reference));
  if (!agreed)
    agreed << "\n  input:     " << shown(input);
  return {agreed, ended_normally};
}

class WithReference : public testing::Test {
protected:
  void SetUp() override {
    if (programs().powers_reference.empty() || programs().factorials_reference.empty())
      GTEST_SKIP() << "no reference build: the system's libf2c (Debian: libf2c2-dev) was not "
                      "found when the build was configured";
  }
};

// The fixture inputs: one file each, in a directory that says which known
// difference they provoke.
struct Fixture {
  std::string name; // directory/file
  std::filesystem::path path;
  std::optional<std::vector<Provoked>> provoked; // empty: unknown directory
};

void PrintTo(const Fixture &fixture, std::ostream *out) { *out << fixture.name; }

std::vector<Fixture> fixtures() {
  std::vector<Fixture> found;
  std::error_code error;
  for (const auto &directory : std::filesystem::directory_iterator(CONFORMANCE_FIXTURES, error)) {
    if (!directory.is_directory())
      continue;
    std::string group = directory.path().filename().string();
    for (const auto &file : std::filesystem::directory_iterator(directory.path(), error))
      found.push_back({group + "/" + file.path().filename().string(), file.path(),
                       conformance::provoked_by_directory(group)});
  }
  std::sort(found.begin(), found.end(),
            [](const Fixture &a, const Fixture &b) { return a.name < b.name; });
  return found;
}

std::string contents(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ConformanceFixtures, AreThere) {
  EXPECT_GE(fixtures().size(), 50u) << "in " << CONFORMANCE_FIXTURES;
}

class FixtureTest : public WithReference, public testing::WithParamInterface<Fixture> {};

TEST_P(FixtureTest, PowersAgrees) {
  const Fixture &fixture = GetParam();
  ASSERT_TRUE(fixture.provoked) << fixture.name << ": its directory names no known difference";
  EXPECT_TRUE(compare_powers(contents(fixture.path), *fixture.provoked).agreed);
}

INSTANTIATE_TEST_SUITE_P(Inputs, FixtureTest, testing::ValuesIn(fixtures()),
                         [](const testing::TestParamInfo<Fixture> &info) {
                           std::string name = info.param.name;
                           std::replace_if(
                               name.begin(), name.end(),
                               [](unsigned char c) { return !std::isalnum(c); }, '_');
                           return name;
                         });

class RandomInputTest : public WithReference {};

TEST_F(RandomInputTest, PowersAgrees) {
  constexpr int kReportedAtMost = 10;
  conformance::InputGenerator generator(kRandomInputSeed);
  int differing = 0;
  int ended_normally = 0;
  for (int i = 0; i < kRandomInputs && differing < kReportedAtMost; ++i) {
    conformance::GeneratedInput input = generator.next();
    PowersRun result = compare_powers(input.text, input.provoked);
    if (!result.agreed) {
      ++differing;
      ADD_FAILURE() << "random input " << i << result.agreed.message();
    }
    ended_normally += result.ended_normally;
  }
  // Inputs that all failed early would compare little.
  EXPECT_GE(ended_normally, kRandomInputs / 3) << "inputs whose run ended normally";
}

// A cross build beside the native build: byte for byte the same records, in
// the POSIX build's spelling, the same ending and the same report, for the
// fixtures, the generated inputs and seeded random pairs.
class NativeBuildTest : public testing::Test {
protected:
  void SetUp() override {
    if (programs().powers_native.empty())
      GTEST_SKIP() << "not a cross build: no native powers to compare with";
  }
};

testing::AssertionResult same_as_native(const std::string &input) {
  const Outcome ours = in_posix_spelling(run(programs().powers, {{kInput, input}}, kOutput));
  testing::AssertionResult agreed =
      same(ours, run(programs().powers_native, {{kInput, input}}, kOutput), "native:    ");
  if (!agreed)
    agreed << "\n  input:     " << shown(input);
  return agreed;
}

TEST_F(NativeBuildTest, FixturesAndGeneratedInputsGiveTheSameRun) {
  for (const Fixture &fixture : fixtures())
    EXPECT_TRUE(same_as_native(contents(fixture.path))) << fixture.name;
  conformance::InputGenerator generator(kRandomInputSeed);
  for (int i = 0; i < kRandomInputs; ++i)
    EXPECT_TRUE(same_as_native(generator.next().text)) << "random input " << i;
}

// Bases of every sign and of magnitudes 2^-8 to 2^8, written with all the
// digits a float needs, and exponents from -40 to 40: most powers stay
// finite, and each step's rounding shows in the last digit.
TEST_F(NativeBuildTest, RandomPairsGiveTheSameRecords) {
  constexpr int kPairs = 3000;
  std::mt19937 random(12);
  std::string input = std::to_string(kPairs) + "\n";
  for (int i = 0; i < kPairs; ++i) {
    const std::uint32_t sign = random() % 2, binary = 127 - 8 + random() % 17,
                        fraction = random() & 0x7fffff;
    const float base = std::bit_cast<float>(sign << 31 | binary << 23 | fraction);
    char pair[48];
    std::snprintf(pair, sizeof pair, "%.9E %d\n", static_cast<double>(base),
                  static_cast<int>(random() % 81) - 40);
    input += pair;
  }
  EXPECT_TRUE(same_as_native(input));
}

// Around the files rather than their contents.
struct FilesCase {
  const char *what;
  bool factorials;
  Files files;
};

void PrintTo(const FilesCase &c, std::ostream *out) { *out << c.what; }

class FilesTest : public WithReference, public testing::WithParamInterface<FilesCase> {};

TEST_P(FilesTest, Agrees) {
  const FilesCase &c = GetParam();
  const std::string &ours = c.factorials ? programs().factorials : programs().powers;
  const std::string &reference =
      c.factorials ? programs().factorials_reference : programs().powers_reference;
  const char *output = c.factorials ? kFactorials : kOutput;
  EXPECT_TRUE(agree({}, run(ours, c.files, output), run(reference, c.files, output)));
}

INSTANTIATE_TEST_SUITE_P(Cases, FilesTest,
                         testing::Values(FilesCase{"powers without its input", false, {}},
                                         FilesCase{"powers with its output there",
                                                   false,
                                                   {{kInput, "1\n2 3\n"}, {kOutput, "earlier\n"}}},
                                         FilesCase{"factorials", true, {}},
                                         FilesCase{"factorials with its output there",
                                                   true,
                                                   {{kFactorials, "earlier\n"}}}));

} // namespace
