// A public corpus of decimal strings with their correctly rounded values
// (tests/data/parse-number-fxx-test-data). Every string in it that is a
// list-directed real of at most 40 significant digits, read by powers as a
// base with exponent 1, must give the single-precision rounding of the
// string's double: the reader builds the value in double precision, then
// rounds it. (The corpus's own single-precision column rounds the string
// directly, which differs for a few strings.)
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "printf_oracle.h"
#include "program_files.h"
#include "program_run.h"

namespace {

using testing_support::Ending;
using testing_support::programs;

constexpr std::size_t kDecimalColumn = 64; // after four columns of bits
constexpr std::size_t kDoubleColumn = 14;
constexpr int kMaxDigits = 40;
constexpr long kMaxExponent = 99999999;

struct Decimal {
  std::string where; // file:line
  std::string text;
  double value; // correctly rounded
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A sign, digits with a point or not, and an exponent part: E or D in
// either case then a sign or not, or a sign alone, then digits.
bool is_list_directed_real(const std::string &text) {
  std::size_t i = 0, n = text.size();
  if (i < n && (text[i] == '+' || text[i] == '-'))
    ++i;
  int significant = 0;
  bool any_digit = false, point = false;
  for (; i < n && (is_digit(text[i]) || (text[i] == '.' && !point)); ++i) {
    if (text[i] == '.') {
      point = true;
      continue;
    }
    any_digit = true;
    if (significant > 0 || text[i] != '0')
      ++significant;
  }
  if (!any_digit || significant > kMaxDigits)
    return false;
  if (i == n)
    return true;
  if (std::strchr("EeDd", text[i]) != nullptr)
    ++i;
  else if (text[i] != '+' && text[i] != '-')
    return false;
  if (i < n && (text[i] == '+' || text[i] == '-'))
    ++i;
  if (i == n)
    return false;
  long exponent = 0;
  for (; i < n; ++i) {
    if (!is_digit(text[i]))
      return false;
    exponent = exponent * 10 + (text[i] - '0');
    if (exponent > kMaxExponent)
      return false;
  }
  return true;
}

std::vector<Decimal> corpus_reals() {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (const auto &entry : std::filesystem::directory_iterator(DECIMAL_CORPUS, error)) {
    if (entry.path().extension() == ".txt")
      files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<Decimal> reals;
  for (const auto &file : files) {
    std::ifstream in(file);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      if (line.size() <= kDecimalColumn)
        continue;
      std::string text = line.substr(kDecimalColumn);
      if (!is_list_directed_real(text))
        continue;
      std::uint64_t bits = std::stoull(line.substr(kDoubleColumn, 16), nullptr, 16);
      reals.push_back({file.filename().string() + ":" + std::to_string(number), text,
                       std::bit_cast<double>(bits)});
    }
  }
  return reals;
}

TEST(DecimalCorpusTest, PowersReadsEveryRealAsItsDoubleRoundedToFloat) {
  std::vector<Decimal> reals = corpus_reals();
  ASSERT_GE(reals.size(), 2900u) << "strings taken from " << DECIMAL_CORPUS;

  std::string input = std::to_string(reals.size()) + "\n";
  for (const Decimal &real : reals)
    input += real.text + " 1\n";
  testing_support::ScratchDir dir;
  dir.write(testing_support::kPowersInput.name, input);
  testing_support::RunResult result = testing_support::run_program(programs().powers, dir.path());
  ASSERT_EQ(result.ending, Ending::Success) << result.describe();
  // A Windows build's records compare in the POSIX build's spelling.
  std::string output =
      testing_support::posix_records(dir.read(testing_support::kPowersOutput.name).value_or(""));

  const std::string line_end = "\n";
  std::size_t position = 0;
  int wrong = 0;
  for (const Decimal &real : reals) {
    std::size_t end = output.find(line_end, position);
    ASSERT_NE(end, std::string::npos) << "no record for " << real.where << " " << real.text;
    std::string record = output.substr(position, end + line_end.size() - position);
    position = end + line_end.size();
    std::string expected =
        testing_support::expected_real_item(static_cast<float>(real.value)) + "\n";
    if (record != expected && ++wrong <= 10)
      ADD_FAILURE() << real.where << ": " << real.text << " read as \"" << record
                    << "\", expected \"" << expected << "\"";
  }
  EXPECT_EQ(wrong, 0) << "strings read wrongly";
  EXPECT_EQ(position, output.size()) << "records beyond the strings";
}

} // namespace
