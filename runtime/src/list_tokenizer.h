// Splits list-directed input into values, null values and slashes. It knows
// the lexical form of numbers, not their value: that is number_conversion's.
#ifndef RUNTIME_LIST_TOKENIZER_H
#define RUNTIME_LIST_TOKENIZER_H

#include <cstdint>

#include "input_stream.h"
#include "list_bytes.h"
#include "list_error.h"
#include "number_conversion.h"

namespace rt {

// The type of the item being read. An integer item stops at a decimal
// point or an exponent letter, whatever follows it.
enum class ItemType { Integer, Real };

struct ListItem {
  enum class Kind { Value, Null, Slash };
  Kind kind = Kind::Null;
  std::uint32_t repeat = 1; // copies the item stands for
  NumberText number;        // for a value
  // Where the item begins when the general path crossed a line end before
  // it; else -1.
  long long after_line_end = -1;
};

class ListTokenizer {
public:
  explicit ListTokenizer(InputStream &input) : input_(input) {}

  // The next item for an item of type, going on into later records as
  // needed. A value's trailing separator is consumed, but never its
  // record's end, so that a READ ends on the record of its last value.
  ListError next(ListItem &item, ItemType type);

  // The common shape of a value, taken in one go from the stream's window:
  // an optional sign, digits with at most one point among them, and an
  // exponent letter, an optional sign and a few digits after them (neither
  // point nor exponent for an integer item), then a blank, a comma or the
  // record's end, with its separator consumed as next() consumes it. Blanks
  // may go before it. For anything else, more digits than certainly fit,
  // or a value that meets the end of the window, returns false having
  // taken nothing: next() defines the grammar, and takes the rest. Inline,
  // for the statements to take it without a call.
  bool next_plain(NumberText &number, ItemType type) {
    using namespace list_bytes;
    // The NUL after the window fails every test of a byte below, so that
    // no bounds test is needed on the way; a NUL declines.
    const char *next = input_.window();
    while (is_blank(byte_at(next)))
      ++next;
    // The sign stepped over without a branch: signs in input are as good
    // as random.
    const bool negative = *next == '-';
    next += negative || *next == '+' ? 1 : 0;
    const char *const first = next;
    std::uint64_t digits = 0;
    next = take_digits(next, digits);
    std::ptrdiff_t count = next - first;
    std::int64_t scale = 0;
    if (type == ItemType::Real) {
      if (*next == '.') {
        const char *const point = ++next;
        next = take_digits(next, digits);
        scale = point - next;
        count -= scale;
      }
      if (is_exponent_letter(byte_at(next))) {
        const bool negative_exponent = *++next == '-';
        if (negative_exponent || *next == '+')
          ++next;
        const char *const exponent_first = next;
        std::uint64_t exponent = 0;
        next = take_digits(next, exponent);
        if (next == exponent_first || next - exponent_first > kPlainExponentDigits)
          return false;
        scale += negative_exponent ? -static_cast<std::int64_t>(exponent)
                                   : static_cast<std::int64_t>(exponent);
      }
    }
    if (count == 0 || count > (type == ItemType::Real ? kPlainDigits : kPlainIntegerDigits))
      return false;
    // The separator: blanks and one comma; the record's end stays.
    const int c = byte_at(next);
    if (c == ',') {
      ++next;
    } else if (c != '\n') {
      if (!is_blank(c))
        return false;
      do
        ++next;
      while (is_blank(byte_at(next)));
      // Blanks up to the window's end, where its NUL is, decline: a comma
      // may begin the next. So does a NUL in the input.
      const int after = byte_at(next);
      if (after == ',')
        ++next;
      else if (after == '\0')
        return false;
    }
    number.negative = negative;
    number.trailing_count = 0;
    number.leading = digits;
    number.scale = scale;
    input_.skip_to(next);
    return true;
  }

  // Drops the rest of the current record, its end included. The end of the
  // file ends it too. Most READs stop at their record's end, which the
  // short path takes inline.
  ListError skip_rest_of_record() {
    const char *const next = input_.window();
    if (*next == '\n') [[likely]] {
      input_.skip_to_record_start(next + 1);
      return ListError::None;
    }
    return skip_rest_of_record_in_general();
  }

private:
  ListError skip_rest_of_record_in_general();

  // Digits that certainly fit: in 64 bits; in 32 bits with a sign, for an
  // integer item, so that converting it cannot fail; in the range of
  // exponents that next() takes.
  static constexpr std::ptrdiff_t kPlainDigits = 19;
  static constexpr std::ptrdiff_t kPlainIntegerDigits = 9;
  static constexpr std::ptrdiff_t kPlainExponentDigits = 4;

  static int byte_at(const char *next) { return static_cast<unsigned char>(*next); }
  // The value of a digit, or above 9 for any other byte.
  static unsigned digit_at(const char *next) {
    return static_cast<unsigned char>(*next) - unsigned{'0'};
  }
  // Adds the digits from next on to value; returns where they end. Most
  // runs are of one or two digits: those are taken before the loop, whose
  // setup costs about as much as a digit.
  static const char *take_digits(const char *next, std::uint64_t &value) {
    unsigned digit;
    if ((digit = digit_at(next)) > 9)
      return next;
    value = value * 10 + digit;
    if ((digit = digit_at(next + 1)) > 9)
      return next + 1;
    value = value * 10 + digit;
    std::size_t count = 2;
    for (; (digit = digit_at(next + count)) <= 9; ++count)
      value = value * 10 + digit;
    return next + count;
  }

  InputStream &input_;
};

} // namespace rt

#endif
