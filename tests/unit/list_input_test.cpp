// List-directed input on in-memory text: the tokeniser, the number
// conversion and the READ's handling of repeats, nulls and slashes.
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "reader/list_input.h"
#include "words/report_words.h"

namespace {

using rt::ListError;
using rt::ReadStep;

// The first line of the report the failure would give.
std::string report_line(ListError error, ReadStep step) {
  // The step matters as well as the error: an end of file reads "read start: end of file" when
  // begin() meets it, but "list in: end of file" when an item does.
  const rt::words::FailureText text = rt::words::failure_text(error, step, EIO);
  return std::string(text.context) + ": " + text.reason;
}

// Runs READs over text as the programs do. Each READ is a string of
// variable names: q and y are integers, x is a real; variables start at
// zero and keep their values from READ to READ. The result lists each
// READ's variables after it, "; " between READs, and the first error.
std::string read_all(const std::string &text, const std::vector<std::string> &reads) {
  // The stream reads the bytes of text in place, so text has to outlive it.
  rt::InputStream input;
  input.attach_memory(text.data(), text.size());
  // One reader serves every READ, as in a program, so copies of a repeated value that were wrongly
  // kept from one READ would show up in the next.
  rt::ListReader reader;
  std::int32_t q = 0, y = 0;
  float x = 0;
  std::string result;
  for (const std::string &read : reads) {
    if (!result.empty())
      result += "; ";
    // step follows the call about to be made, so that a failure is reported with the context of
    // the call that gave it.
    ReadStep step = ReadStep::Start;
    ListError error = reader.begin(input);
    for (std::size_t i = 0; error == ListError::None && i < read.size(); ++i) {
      step = ReadStep::ListIn;
      // A null value or a slash gives no error and leaves the variable as it was, which is why the
      // variables are declared outside the loop over the READs.
      error = read[i] == 'x' ? reader.read_real(x) : reader.read_integer(read[i] == 'q' ? q : y);
    }
    // end() is called only after a READ without errors. It drops the rest of the line: after "1 9
    // 9" is read for q alone, the next READ starts on the following line.
    if (error == ListError::None) {
      step = ReadStep::End;
      error = reader.end();
    }
    // The variables of the failing READ are not listed, even those it had already set: "1\n2\n"
    // read as q, then xy gives "q=1; list in: end of file", without x=2.
    if (error != ListError::None)
      return result + report_line(error, step);
    for (char name : read) {
      char value[40];
      // Nine significant digits tell any two floats apart, so a result that is off by one float
      // value fails the comparison. It is also why -2.7 shows as -2.70000005.
      if (name == 'x')
        std::snprintf(value, sizeof value, "%.9g", static_cast<double>(x));
      else
        std::snprintf(value, sizeof value, "%d", name == 'q' ? q : y);
      // A blank goes between variables of the same READ; at the very start, or after the "; "
      // between READs, none is added.
      result += std::string(result.empty() || result.back() == ' ' ? "" : " ") + name + "=" + value;
    }
  }
  return result;
}

// One input and the exact text that read_all should give for it. The expected text is a result, an
// error line, or the results of the earlier READs followed by the error line.
struct ReadCase {
  const char *what;
  std::string text;
  std::vector<std::string> reads;
  std::string expected;
};

// GoogleTest finds this by argument-dependent lookup and names the case in its messages, instead
// of dumping the bytes of the struct.
void PrintTo(const ReadCase &c, std::ostream *out) { *out << c.what; }

class ListInputTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ListInputTest, Reads) {
  const ReadCase &c = GetParam();
  EXPECT_EQ(read_all(c.text, c.reads), c.expected) << c.what;
}

// The first READ takes the count alone, so the cases that test pairs start with a line for it. The
// count does not drive the number of READs; the list of names does, and a text with fewer pairs
// than the list asks for ends in an end of file.
const std::vector<std::string> kCountAndPair = {"q", "xy"};
const std::vector<std::string> kCountAndTwoPairs = {"q", "xy", "xy"};

// A line end separates values like a blank, so a pair may run over several lines. A comma takes
// the blanks and the line end around it into the same separator: in "5,\n7\n" the line end after
// the comma makes no null, and y is 7.
INSTANTIATE_TEST_SUITE_P(
    Separators, ListInputTest,
    testing::Values(
        ReadCase{"one pair a line", "2\n2 3\n-2 3\n", kCountAndTwoPairs, "q=2; x=2 y=3; x=-2 y=3"},
        ReadCase{"tabs and commas", "1\n\t2 ,\t3\n", kCountAndPair, "q=1; x=2 y=3"},
        ReadCase{"comma without blanks", "1\n2,3\n", kCountAndPair, "q=1; x=2 y=3"},
        ReadCase{"text after the count and the pair is skipped", "1 9 9\n2 3 4\n5 6\n",
                 kCountAndTwoPairs, "q=1; x=2 y=3; x=5 y=6"},
        ReadCase{"a pair over two lines and blank lines", "1\n\n2\n\n3\n", kCountAndPair,
                 "q=1; x=2 y=3"},
        ReadCase{"CR LF line ends", "2\r\n2.5 2\r\n3\r\n4\r\n", kCountAndTwoPairs,
                 "q=2; x=2.5 y=2; x=3 y=4"},
        ReadCase{"last line without its end", "1\n2 3", kCountAndPair, "q=1; x=2 y=3"},
        ReadCase{"a comma ending a line", "1\n5,\n7\n", kCountAndPair, "q=1; x=5 y=7"}));

// The second pair is read over x=2 y=3, so a kept variable can be told from one set to zero. In
// "5,,\n" the first comma ends the 5 and the second one the null for y, which stays 3. In "7/ 9\n"
// the slash ends the READ before the 9, so y stays 3 as well.
INSTANTIATE_TEST_SUITE_P(NullsAndSlashes, ListInputTest,
                         testing::Values(ReadCase{"empty values keep the variables", "2\n2 3\n,,\n",
                                                  kCountAndTwoPairs, "q=2; x=2 y=3; x=2 y=3"},
                                         ReadCase{"a leading comma is a null", "2\n2 3\n,5\n",
                                                  kCountAndTwoPairs, "q=2; x=2 y=3; x=2 y=5"},
                                         ReadCase{"two commas make one null", "2\n2 3\n5,,\n",
                                                  kCountAndTwoPairs, "q=2; x=2 y=3; x=5 y=3"},
                                         ReadCase{"a slash ends the READ", "2\n2 3\n7/ 9\n",
                                                  kCountAndTwoPairs, "q=2; x=2 y=3; x=7 y=3"},
                                         ReadCase{"a slash before any pair", "1\n/\n",
                                                  kCountAndPair, "q=1; x=0 y=0"},
                                         ReadCase{"a null count", ",3\n", {"q"}, "q=0"}));

INSTANTIATE_TEST_SUITE_P(
    Repeats, ListInputTest,
    testing::Values(
        ReadCase{"a value repeated into the next item", "1\n2*5\n", kCountAndPair, "q=1; x=5 y=5"},
        ReadCase{"a repeated real is cut toward zero", "1\n2*-2.7\n", kCountAndPair,
                 "q=1; x=-2.70000005 y=-2"},
        ReadCase{"nulls by repeat", "2\n2 3\n2*\n", kCountAndTwoPairs, "q=2; x=2 y=3; x=2 y=3"},
        ReadCase{"one null then a value", "1\n1* 5\n", kCountAndPair, "q=1; x=0 y=5"},
        ReadCase{"copies left over are dropped at the end", "2\n3*2\n5 1\n", kCountAndTwoPairs,
                 "q=2; x=2 y=2; x=5 y=1"},
        ReadCase{"a huge factor", "1\n99999999999*5\n", kCountAndPair, "q=1; x=5 y=5"},
        // Far past 64 bits, where a factor worked out in full wraps, to 0.
        ReadCase{"a factor of a thousand digits", "1\n1" + std::string(999, '0') + "*5\n",
                 kCountAndPair, "q=1; x=5 y=5"},
        ReadCase{"a factor with leading zeros", "1\n002*5\n", kCountAndPair, "q=1; x=5 y=5"},
        ReadCase{"repeated reals cut to the 32-bit limits", "2\n2*-2147483648.9\n2*2147483647.9\n",
                 kCountAndTwoPairs,
                 "q=2; x=-2.14748365e+09 y=-2147483648; x=2.14748365e+09 y=2147483647"},
        ReadCase{"a repeated real just past the limit", "1\n2*-2147483649\n", kCountAndPair,
                 "q=1; invalid integer: value out of the 32-bit range"},
        ReadCase{
            "zero factor", "0*5\n", {"q"}, "bad repetition count: incomprehensible list input"},
        ReadCase{"no factor", "*5\n", {"q"}, "bad repetition count: incomprehensible list input"},
        ReadCase{"a blank before the star",
                 "2 *5\n",
                 {"qy"},
                 "bad repetition count: incomprehensible list input"},
        ReadCase{
            "signed factor", "-2*5\n", {"q"}, "bad repetition count: incomprehensible list input"},
        ReadCase{"factor with a point", "1\n2.0*5\n", kCountAndPair,
                 "q=1; bad repetition count: incomprehensible list input"},
        ReadCase{"two stars", "2**5\n", {"q"}, "invalid number: incomprehensible list input"}));

// An exponent may follow its sign without a letter: "1.5-3" is 0.0015, and "2-3" is 0.002, which
// an integer cuts to 0. In the halfway cases, the tie first goes to the even double 16777217,
// which in turn lies halfway between the floats 16777216 and 16777218 and goes to 16777216. A 1 as
// fortieth digit lifts the double just above that middle, so the float becomes 16777218; a 9 as
// forty-first changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Numbers, ListInputTest,
    testing::Values(
        ReadCase{"sign before the exponent digits", "1\n1.5-3 2+3\n", kCountAndPair,
                 "q=1; x=0.00150000001 y=2000"},
        ReadCase{"D and e exponents", "1\n1.5D2 1\n", kCountAndPair, "q=1; x=150 y=1"},
        ReadCase{"point forms", "2\n.5 +1\n-5. -1\n", kCountAndTwoPairs,
                 "q=2; x=0.5 y=1; x=-5 y=-1"},
        // 16777217 + 2^-29 lies halfway between two doubles; whether a
        // digit past it counts decides the double, and so the float.
        ReadCase{"halfway rounds to even twice", "1\n16777217.00000000186264514923095703125 1\n",
                 kCountAndPair, "q=1; x=16777216 y=1"},
        ReadCase{"the fortieth digit still counts",
                 "1\n16777217.00000000186264514923095703125001 1\n", kCountAndPair,
                 "q=1; x=16777218 y=1"},
        ReadCase{"digits past the fortieth are dropped, not rounded",
                 "1\n16777217.000000001862645149230957031250009 1\n", kCountAndPair,
                 "q=1; x=16777216 y=1"},
        ReadCase{"leading zeros are not significant",
                 "1\n0.00000000000000000000000000000000000000000000000001e51 1\n", kCountAndPair,
                 "q=1; x=10 y=1"},
        ReadCase{"overflow and underflow", "2\n1e99999999 1\n-1e-99999999 1\n", kCountAndTwoPairs,
                 "q=2; x=inf y=1; x=-0 y=1"},
        // More digits than one operation converts: the sign still counts.
        ReadCase{"underflow and overflow of a long number",
                 "2\n-1.0000000000000000000001e-400 1\n-1.0000000000000000000001e400 1\n",
                 kCountAndTwoPairs, "q=2; x=-0 y=1; x=-inf y=1"},
        ReadCase{"a subnormal", "1\n1e-45 1\n", kCountAndPair, "q=1; x=1.40129846e-45 y=1"},
        ReadCase{"negative zero", "1\n-0 1\n", kCountAndPair, "q=1; x=-0 y=1"},
        ReadCase{"32-bit limits", "1\n1 -2147483648\n", kCountAndPair, "q=1; x=1 y=-2147483648"},
        ReadCase{"the count cut toward zero", "2-3\n", {"q"}, "q=0"}));

// Without a line end after "2 3" the third READ finds no line to start on and fails in begin();
// with one it starts and fails at its first item. 99999999 is the largest exponent accepted, as
// the overflow cases above show, and 100000000 is an error even though both are far past the range
// of a float.
INSTANTIATE_TEST_SUITE_P(
    Errors, ListInputTest,
    testing::Values(
        ReadCase{"empty input", "", {"q"}, "list in: end of file"},
        ReadCase{"blanks only", " \n\t\n", {"q"}, "list in: end of file"},
        ReadCase{"fewer pairs than announced", "2\n2 3\n", kCountAndTwoPairs,
                 "q=2; x=2 y=3; list in: end of file"},
        ReadCase{"half a pair", "1\n2\n", kCountAndPair, "q=1; list in: end of file"},
        ReadCase{"the READ after a last line without its end", "2\n2 3", kCountAndTwoPairs,
                 "q=2; x=2 y=3; read start: end of file"},
        ReadCase{
            "a point in an integer", "1.\n", {"q"}, "invalid integer: read unexpected character"},
        ReadCase{"an exponent letter in an integer", "1\n2 1e1\n", kCountAndPair,
                 "q=1; invalid integer: read unexpected character"},
        ReadCase{"above the 32-bit range",
                 "2147483648\n",
                 {"q"},
                 "invalid integer: value out of the 32-bit range"},
        ReadCase{"below the 32-bit range",
                 "-3000000000\n",
                 {"q"},
                 "invalid integer: value out of the 32-bit range"},
        ReadCase{"a repeated real beyond the range", "1\n2*1e10\n", kCountAndPair,
                 "q=1; invalid integer: value out of the 32-bit range"},
        ReadCase{"a word", "abc\n", {"q"}, "invalid number: incomprehensible list input"},
        ReadCase{"letters after a number", "1\n1x 1\n", kCountAndPair,
                 "q=1; invalid number: incomprehensible list input"},
        ReadCase{"a sign glued to an exponent's digits", "1\n2e1-3\n", kCountAndPair,
                 "q=1; invalid number: incomprehensible list input"},
        ReadCase{"letters after an integer",
                 "1x\n",
                 {"q"},
                 "invalid number: incomprehensible list input"},
        ReadCase{"a lone sign", "1\n- 5\n", kCountAndPair,
                 "q=1; invalid number: incomprehensible list input"},
        ReadCase{"a lone point", "1\n. 1\n", kCountAndPair,
                 "q=1; invalid number: incomprehensible list input"},
        ReadCase{"two points", "1\n1.2.3 4\n", kCountAndPair,
                 "q=1; invalid number: incomprehensible list input"},
        ReadCase{"not a number", "1\nnan 1\n", kCountAndPair,
                 "q=1; invalid number: incomprehensible list input"},
        ReadCase{"exponent without digits", "1\n1.5E 1\n", kCountAndPair,
                 "q=1; exponent field: incomprehensible list input"},
        ReadCase{"sign exponent without digits", "1\n1.5+ 1\n", kCountAndPair,
                 "q=1; exponent field: incomprehensible list input"},
        ReadCase{"exponent beyond 99999999", "1\n1e100000000 1\n", kCountAndPair,
                 "q=1; exponent field: incomprehensible list input"}));

// An integer item fails at its point or exponent letter, before what
// follows could make it another failure; a real item reads on.
INSTANTIATE_TEST_SUITE_P(
    IntegerItems, ListInputTest,
    testing::Values(
        ReadCase{"a lone point", ".\n", {"q"}, "invalid integer: read unexpected character"},
        ReadCase{"a point then a letter", "1\n2 1.x\n", kCountAndPair,
                 "q=1; invalid integer: read unexpected character"},
        ReadCase{"a point then a letter in a real", "1\n1.x 2\n", kCountAndPair,
                 "q=1; invalid number: incomprehensible list input"},
        ReadCase{"a point before a star", "1\n2 2.0*3\n", kCountAndPair,
                 "q=1; invalid integer: read unexpected character"},
        ReadCase{
            "a point after a factor", "2*.\n", {"q"}, "invalid integer: read unexpected character"},
        ReadCase{"a letter without exponent digits",
                 "1e\n",
                 {"q"},
                 "invalid integer: read unexpected character"},
        ReadCase{"a letter without exponent digits in a real", "1\n1e 2\n", kCountAndPair,
                 "q=1; exponent field: incomprehensible list input"},
        ReadCase{"a letter after a factor's value",
                 "2*1e\n",
                 {"q"},
                 "invalid integer: read unexpected character"},
        ReadCase{"a letter then a bad exponent",
                 "1e+-5\n",
                 {"q"},
                 "invalid integer: read unexpected character"},
        ReadCase{"a letter before any digit is no number",
                 "e5\n",
                 {"q"},
                 "invalid number: incomprehensible list input"},
        ReadCase{"a sign-exponent without digits",
                 "12-\n",
                 {"q"},
                 "exponent field: incomprehensible list input"}));

// The tokeniser's short path takes the common shapes and declines the rest,
// having taken nothing; where it takes a value, the general path takes the
// same value up to the same place.
struct ShortPathCase {
  std::string text;
  rt::ItemType type;
  bool taken;
};

// Control characters are written as escapes, since the cases often differ in nothing but a tab, a
// line end or a NUL.
void PrintTo(const ShortPathCase &c, std::ostream *out) {
  *out << (c.type == rt::ItemType::Real ? "real " : "integer ");
  for (char ch : c.text)
    *out << (ch == '\n'   ? "\\n"
             : ch == '\t' ? "\\t"
             : ch == '\r' ? "\\r"
             : ch == '\0' ? "\\0"
                          : std::string(1, ch));
}

class ShortPathTest : public testing::TestWithParam<ShortPathCase> {};

TEST_P(ShortPathTest, AgreesWithTheGeneralPath) {
  const ShortPathCase &c = GetParam();
  rt::InputStream plain_input;
  plain_input.attach_memory(c.text.data(), c.text.size());
  // The copy is made before anything is read, so both paths start at the same byte of the same
  // text.
  rt::InputStream general_input = plain_input;
  rt::NumberText plain;
  ASSERT_EQ(rt::ListTokenizer(plain_input).next_plain(plain, c.type), c.taken);
  if (!c.taken) {
    // A declined item must leave the window where it was, because the general path then reads the
    // same item from its start.
    EXPECT_EQ(plain_input.window(), c.text.data());
    return;
  }
  rt::ListItem item;
  ASSERT_EQ(rt::ListTokenizer(general_input).next(item, c.type), ListError::None);
  EXPECT_EQ(item.kind, rt::ListItem::Kind::Value);
  // The short path has no way to give a factor, so it may take a value only where the general path
  // finds a single copy.
  EXPECT_EQ(item.repeat, 1u);
  // Both paths must also stop at the same byte, or the next item would depend on which of them
  // read this one.
  EXPECT_EQ(plain_input.window(), general_input.window());
  if (c.type == rt::ItemType::Real) {
    // The bits are compared because == holds 0 and -0 equal, and the case "-0\n" would not notice
    // a lost sign.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(rt::to_double(plain)),
              std::bit_cast<std::uint64_t>(rt::to_double(item.number)));
  } else {
    // The two start with different values, so conversions that report success without storing
    // anything still fail the comparison.
    std::int32_t plain_value = 0, general_value = 1;
    EXPECT_TRUE(rt::cut_to_int32(plain, plain_value));
    EXPECT_TRUE(rt::cut_to_int32(item.number, general_value));
    EXPECT_EQ(plain_value, general_value);
  }
}

constexpr rt::ItemType kReal = rt::ItemType::Real;
constexpr rt::ItemType kInteger = rt::ItemType::Integer;

INSTANTIATE_TEST_SUITE_P(
    Taken, ShortPathTest,
    testing::Values(
        ShortPathCase{"2.5 3\n", kReal, true}, ShortPathCase{"-0.72 -15\n", kReal, true},
        ShortPathCase{".5\n", kReal, true}, ShortPathCase{"5.\n", kReal, true},
        ShortPathCase{"+1,2", kReal, true}, ShortPathCase{"1.5D2 1", kReal, true},
        ShortPathCase{"2.56E0 -14\n", kReal, true}, ShortPathCase{"-1e-45\t\n", kReal, true},
        ShortPathCase{"7e+1234 1\n", kReal, true},
        ShortPathCase{"-0.000000000000000001\n", kReal, true},
        ShortPathCase{"9999999999999999999 1\n", kReal, true},
        ShortPathCase{" \t7\r\n", kReal, true}, ShortPathCase{"3 \t, 4", kReal, true},
        ShortPathCase{"-0\n", kReal, true}, ShortPathCase{"3\n", kInteger, true},
        ShortPathCase{"-15\n", kInteger, true}, ShortPathCase{"+7 8", kInteger, true},
        ShortPathCase{"-123456789,", kInteger, true}, ShortPathCase{"000000007\n", kInteger, true},
        // A sign for the exponent's letter, a long exponent, a
        // slash that stays for the next item.
        ShortPathCase{"1.5-3 2\n", kReal, true}, ShortPathCase{"1e12345 1\n", kReal, true},
        ShortPathCase{"1e99999999 1\n", kReal, true}, ShortPathCase{"1/\n", kReal, true},
        ShortPathCase{"7/\n", kInteger, true},
        // Blanks before a signed value or a leading point.
        ShortPathCase{"  -2.5 3\n", kReal, true}, ShortPathCase{" \t-7\n", kInteger, true},
        ShortPathCase{"  .5\n", kReal, true}));

INSTANTIATE_TEST_SUITE_P(
    Declined, ShortPathTest,
    testing::Values(
        // At the end of the window, where the next one might go on.
        ShortPathCase{"1.5", kReal, false}, ShortPathCase{"1.5  ", kReal, false},
        ShortPathCase{"  ", kReal, false},
        // Forms that the general path alone takes.
        ShortPathCase{"2*5\n", kReal, false}, ShortPathCase{"2+3\n", kInteger, false},
        ShortPathCase{"/\n", kReal, false}, ShortPathCase{",\n", kReal, false},
        ShortPathCase{"  ,5\n", kReal, false}, ShortPathCase{"\n5 1\n", kReal, false},
        ShortPathCase{"12345678901234567890 1\n", kReal, false},
        ShortPathCase{"1234567890\n", kInteger, false},
        ShortPathCase{"2147483648\n", kInteger, false},
        // Failures, which the general path reports.
        ShortPathCase{"1x 1\n", kReal, false}, ShortPathCase{". 1\n", kReal, false},
        ShortPathCase{"- 5\n", kReal, false}, ShortPathCase{" - 5\n", kReal, false},
        ShortPathCase{"1.2.3 4\n", kReal, false}, ShortPathCase{"1e 2\n", kReal, false},
        ShortPathCase{"1e+\n", kReal, false}, ShortPathCase{"1e100000000 1\n", kReal, false},
        ShortPathCase{"1e5x 1\n", kReal, false},
        ShortPathCase{std::string("1\0 2\n", 5), kReal, false},
        ShortPathCase{std::string("1 \0 2\n", 6), kReal, false},
        ShortPathCase{"1.\n", kInteger, false}, ShortPathCase{"1e1\n", kInteger, false}));

// A line far longer than the input buffer, and a number far longer than
// the digits kept, read like short ones.
TEST(ListInputLongTest, ReadsHugeLinesAndNumbers) {
  // The count stands after 1048576 blanks, and x is a number of as many ones, far beyond the
  // largest float, hence inf.
  std::string text = std::string(1 << 20, ' ') + "1\n" + std::string(1 << 20, '1') + " 1\n";
  EXPECT_EQ(read_all(text, kCountAndPair), "q=1; x=inf y=1");
  // The 1 is the 1048577th digit after the point, so the exponent 1048577 brings the value back to
  // exactly 1. The leading zeros are no significant digits, but each must still move the decimal
  // point, or x would come out as inf.
  std::string small = "1\n0." + std::string(1 << 20, '0') + "1e1048577 1\n";
  EXPECT_EQ(read_all(small, kCountAndPair), "q=1; x=1 y=1");
}

} // namespace
