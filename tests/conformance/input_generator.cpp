/*
 * Builds random input texts for a list-directed READ, each with the list of known differences that
 * it may provoke. next() resets the state the helpers share (the text so far, the line end,
 * whether a malformed value is still due), then has the count line written before the pair lines,
 * since the count decides how many follow. Line helpers append to the text, while value helpers
 * return a string and report a difference as they pick the value that causes it. Choices come from
 * one random engine, so an added or removed draw changes the inputs that follow for a seed.
 */
#include "input_generator.h"

#include <algorithm>
#include <cctype>

namespace conformance {

void InputGenerator::provoke(Provoked difference) {
  // A kind is listed once however many values provoke it; normalise() only asks whether it is
  // present.
  if (std::find(input_.provoked.begin(), input_.provoked.end(), difference) ==
      input_.provoked.end())
    input_.provoked.push_back(difference);
}

std::string InputGenerator::digits(unsigned count) {
  std::string text;
  // Leading zeros can occur, and a count of 0 gives an empty string, which real() uses for forms
  // such as "5.".
  for (unsigned i = 0; i < count; ++i)
    text += static_cast<char>('0' + below(10));
  return text;
}

std::string InputGenerator::blanks() { return chance(85) ? "" : one_of({" ", "  ", "\t", " \t "}); }

std::string InputGenerator::separator() {
  // No choice holds two commas, since a second one would make a null value between the items.
  return one_of({" ", " ", " ", "  ", "\t", ",", " , ", "\t,\t", ", "});
}

// Ignored by the READ: it has its values before it.
std::string InputGenerator::text_after_values() {
  if (chance(65))
    return "";
  return one_of({" ", "\t", ",", " 99", " 1 2 3", " and some words", "/", " / 7 7", ", 5", "  ,"});
}

// Writes the count's line; returns how many pairs the count asks for.
int InputGenerator::count_line() {
  int count = static_cast<int>(below(6));
  std::string value = std::to_string(count);
  // Seven of the twenty draws respell or replace the plain number; whatever changes its value must
  // change count with it.
  switch (below(20)) {
  case 0:
    value = "+" + value;
    break;
  case 1:
    value = "00" + value;
    break;
  case 2:
    value += "+0"; // times ten to the 0
    break;
  case 3:
    value += "0-1"; // ten times as much, times ten to the -1
    break;
  case 4:
    value = one_of({"1*", "2*"}) + value; // a second copy is dropped
    break;
  case 5:
    count = -1 - static_cast<int>(below(3));
    value = std::to_string(count);
    break;
  case 6:
    value = one_of({",", "/", ", 3", "/ 3", "-0", "1*", "1*/"});
    count = 0;
    break;
  default:
    break;
  }
  // Here value is replaced but count is not, so the usual number of pair lines still follows.
  if (chance(3)) {
    provoke(Provoked::IntegerBeyond32Bits);
    value = one_of({"3000000000", "-2147483649", "4294967297", "99999999999999999999"});
  } else if (malformed_due_ && chance(25)) {
    // Clearing the flag keeps an input to one malformed value at most, shared with pair_lines().
    malformed_due_ = false;
    value = malformed_value(ItemType::Integer);
  }
  input_.text += blanks() + value + text_after_values() + line_end_;
  return count;
}

std::string InputGenerator::exponent() {
  if (chance(2)) {
    provoke(Provoked::IntegerBeyond32Bits);
    return one_of(
        {"2147483648", "-2147483649", "4294967298", "10000000000000000000000000000000000000000"});
  }
  switch (below(16)) {
  case 0:
    // The limits of the 32-bit range still fit, so nothing is provoked.
    return one_of({"2147483647", "-2147483648", "+2147483647", "-2147483647"});
  case 1:
    // Magnitudes from 20 to 149, half of them negative.
    return (chance(50) ? "-" : "") + std::to_string(20 + below(130));
  case 2:
    // Sign-exponent form: 10, 2, 3, 1, 50, 1, 2.
    return one_of({"1+1", "2-0", "30-1", "1+0", "5+1", "10-1", "2+00"});
  case 3:
    return one_of({"00", "+00", "-000000000000000000000000000000000000000000"}) +
           std::to_string(below(10));
  default:
    // From -12 to 12; the cast comes before the subtraction because below() is unsigned and would
    // wrap.
    int value = static_cast<int>(below(25)) - 12;
    return (value >= 0 && chance(20) ? "+" : "") + std::to_string(value);
  }
}

// Whether digits times ten to the scale is 2^31 or more: an integer item
// that a null or a repeat moves it into cannot hold it.
bool InputGenerator::beyond_32_bits(const std::string &digits, int scale) {
  // Zeros alone stay zero at any scale, and leading zeros must not count as places.
  std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos)
    return false;
  std::string significant = digits.substr(first);
  // Digits before the decimal point once scaled: "300" with scale 7 has 3 + 7 = 10. Only ten
  // places need a closer look, as 2147483648 has ten.
  long long places = static_cast<long long>(significant.size()) + scale;
  if (places != 10)
    return places > 10;
  // Pads "300" to 3000000000, which is beyond, and "2" with scale 9 to 2000000000, which is not.
  // Ten digits always fit a long long.
  significant.resize(10, '0');
  return std::stoll(significant) >= 2147483648LL;
}

std::string InputGenerator::real() {
  std::string sign = chance(60) ? "" : one_of({"-", "+", "-"});
  std::string mantissa;
  switch (below(10)) {
  case 0:
    mantissa = one_of({"0", "0.0", ".0", "0.", "000", "0.000"});
    break;
  case 1: {
    // Around the 40 significant digits that count.
    mantissa = (chance(30) ? std::string(1 + below(5), '0') : "") + std::to_string(1 + below(9)) +
               digits(18 + below(28));
    // The bound is size + 1, so the point may also land before the first digit or after the last.
    if (chance(70))
      mantissa.insert(below(static_cast<unsigned>(mantissa.size()) + 1), ".");
    break;
  }
  case 2:
    mantissa = digits(1 + below(3)) + "." + digits(below(4));
    break;
  case 3:
    mantissa = "." + digits(1 + below(4));
    break;
  case 4:
    mantissa = digits(1 + below(2)) + ".";
    break;
  default:
    mantissa = digits(1 + below(3));
    break;
  }
  // Tested on the mantissa alone, as no exponent part makes a zero anything else.
  bool zero =
      std::all_of(mantissa.begin(), mantissa.end(), [](char c) { return c == '0' || c == '.'; });
  if (zero && sign == "-")
    provoke(Provoked::NegativeZero);

  // Only a mantissa without a point can pass as an integer, and beyond_32_bits() expects digits
  // alone.
  if (mantissa.find('.') == std::string::npos && beyond_32_bits(mantissa, 0))
    provoke(Provoked::IntegerBeyond32Bits);

  std::string scale;
  if (chance(35)) {
    scale = chance(80) ? std::string(one_of({"E", "e", "D", "d"})) + one_of({"", "+", "-"})
                       : std::string(one_of({"+", "-"})); // sign-exponent form
    std::string digits = chance(85) ? std::to_string(below(chance(70) ? 10 : 50))
                                    : one_of({"038", "39", "45", "46", "0000000005", "99999999"});
    // Without a point or a letter it is an integer too.
    if (scale == "+" && mantissa.find('.') == std::string::npos &&
        beyond_32_bits(mantissa, std::stoi(digits)))
      provoke(Provoked::IntegerBeyond32Bits);
    // Appended only after the test above, which needs scale to be the bare sign.
    scale += digits;
  }
  return sign + mantissa + scale;
}

std::string InputGenerator::small_real() {
  std::string sign = chance(70) ? "" : "-";
  std::string mantissa = digits(1 + below(3));
  if (chance(50))
    mantissa += "." + digits(below(3));
  if (sign == "-" && mantissa.find_first_not_of("0.") == std::string::npos)
    provoke(Provoked::NegativeZero);
  return sign + mantissa;
}

// Most malformed values are refused alike by both builds; the others
// provoke their difference wherever nulls and repeats put them.
std::string InputGenerator::malformed_value(ItemType type) {
  switch (below(10)) {
  case 0:
    provoke(Provoked::TextGluedToNumber);
    return one_of({"1x", "2;", "3'", "2+1x", "0x10", "1_000", "1.2.3", "1e5.5", "2*5*3"});
  case 1:
    provoke(Provoked::NumberWithoutDigits);
    return one_of({"+", "-", ".", "--5", "+-5", "-.-5", "--"});
  case 2:
    provoke(Provoked::SignedRepeatFactor);
    return one_of({"+2*5", "+1*2"});
  default:
    // The lists differ by type because "1.0" or "1e1" is malformed only as an integer.
    if (type == ItemType::Integer)
      return one_of({"1.",    "1.0", "2.5", ".5", "1e1", "1d1",  "1e",   "1.e",   "1.x", "1.5E",
                     "1e+-5", "abc", "x3",  "*3", "0*3", "2**3", "-2*3", "2.0*3", "12-", "1+"});
    return one_of({"abc",   "x",     "1.2x",     "- 5",   "1.5q2",       "e5",           ".e5",
                   "nan",   "inf",   "Infinity", "'2'",   "T",           "(1,2)",        "1.5E",
                   "1.5E+", "1.5E-", "1.5+",     "1e+-5", "1e100000000", "1e-999999999", "1.5e5e5",
                   "1e5x",  "0*5",   "*5",       "2**5",  "-2*5",        "2.0*5"});
  }
}

void InputGenerator::malformed_pair() {
  std::string line = blanks();
  if (chance(50))
    line += malformed_value(ItemType::Real) + separator() + exponent();
  else
    line += real() + separator() + malformed_value(ItemType::Integer);
  input_.text += line + text_after_values() + line_end_;
}

void InputGenerator::pair_lines() {
  if (chance(6))
    input_.text += blanks() + line_end_;
  // With one chance in four per line, the due value may never be written.
  if (malformed_due_ && chance(25)) {
    malformed_due_ = false;
    malformed_pair();
    return;
  }
  std::string line = blanks();
  switch (below(20)) {
  case 0:
    // Over two lines, or three with a blank one between.
    line += real() + one_of({"", ",", " "}) + line_end_ + (chance(30) ? line_end_ : "") + blanks() +
            exponent();
    break;
  case 1:
    line += one_of({",", " , ", ",\t"}) + exponent(); // null base
    break;
  case 2:
    line += real() + one_of({",,", " , ,", ",\t,"}); // null exponent
    break;
  case 3:
    line += one_of({",,", ", ,", "/", " /"}); // neither
    break;
  case 4:
    // The slash ends the READ, so an exponent after it is not read.
    line += real() + one_of({"/", " /", " / "}) + (chance(50) ? exponent() : "");
    break;
  case 5:
    // "2*7" gives both base and exponent 7; the third copy of "3*7" is dropped.
    line += one_of({"2*", "3*"}) + small_real(); // copies run into the exponent
    break;
  case 6:
    line += "1*" + real() + separator() + (chance(50) ? "1*" : "") + exponent();
    break;
  case 7:
    // A factor with nothing after it stands for nulls: "2*" leaves both items unset, "1*,5" only
    // the base.
    line += one_of({"2*", "1* ", "1*,", "2* ", "1*/", "3*"}) + (chance(50) ? exponent() : "");
    break;
  default:
    line += real() + separator() + exponent();
    break;
  }
  input_.text += line + text_after_values() + line_end_;
}

bool InputGenerator::last_value_is_a_repeat() const {
  const std::string &text = input_.text;
  std::size_t end = text.find_last_not_of(" \t");
  if (end == std::string::npos)
    return false;
  // Finds the start of the last value: in "4 2*5" it is the 2, and the star after it follows
  // digits only, so this is a repeat. "*5" has no factor and "+2*5" a sign, so neither counts.
  std::size_t start = text.find_last_of(" \t,/\n", end);
  start = start == std::string::npos ? 0 : start + 1;
  std::size_t star = text.find('*', start);
  return star != std::string::npos && star > start && star <= end &&
         std::all_of(text.begin() + static_cast<std::ptrdiff_t>(start),
                     text.begin() + static_cast<std::ptrdiff_t>(star),
                     [](unsigned char c) { return std::isdigit(c); });
}

GeneratedInput InputGenerator::next() {
  input_ = GeneratedInput{};
  // One line end serves the whole input, so the two styles are not mixed.
  line_end_ = chance(25) ? "\r\n" : "\n";
  malformed_due_ = chance(20);
  if (chance(8))
    input_.text += line_end_;
  int count = count_line();
  // Seven entries to match below(7): four ask for exactly the count, one leaves the last READ
  // without its pair, two add pairs that are not read.
  constexpr int kPresentMinusAsked[] = {-1, 0, 0, 0, 0, 1, 2};
  // A count of zero or less reads no pair, but the file may hold some.
  int present = count > 0 ? count + kPresentMinusAsked[below(7)] : static_cast<int>(below(3));
  for (int i = 0; i < present; ++i)
    pair_lines();
  if (chance(15) && input_.text.ends_with(line_end_)) {
    // Cut before the check, which looks at the end of the text. If the last line was blank, the
    // text still ends in a line end and the check finds no repeat.
    input_.text.resize(input_.text.size() - line_end_.size());
    if (last_value_is_a_repeat())
      provoke(Provoked::RepeatAtEndOfFile);
  }
  return input_;
}

} // namespace conformance
