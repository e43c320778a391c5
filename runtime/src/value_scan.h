// The grammar of a list-directed item, written once over a cursor (its
// rules: docs/design.md, "The grammar of a value"). Two cursors walk it:
// the tokeniser's short path a WindowCursor over the stream's window, which
// declines where the window ends and beyond the limits it sets below; the
// general path one that refills (list_tokenizer.cpp), which takes every
// form and reports every failure. It knows the lexical form of numbers,
// not their value: that is number_conversion's.
#ifndef RUNTIME_VALUE_SCAN_H
#define RUNTIME_VALUE_SCAN_H

#include <cstddef>
#include <cstdint>
#include <limits>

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
  // Of a value's first byte in the input, for a report: set by the general
  // path, which takes every value that fails.
  long long start = -1;
  // Of the item's first byte where a line end came before it, for the
  // report of a READ that took values from more than one line: set by the
  // general path, the only one that crosses a line end; else -1.
  long long after_line_end = -1;
};

namespace value_scan {

constexpr int kEnd = InputStream::kEnd;
// A larger exponent is a failure, not an infinity or a zero.
constexpr int kMaxExponentDigits = 8;
constexpr std::uint64_t kMaxExponent = [] {
  std::uint64_t bound = 1;
  for (int i = 0; i < kMaxExponentDigits; ++i)
    bound *= 10;
  return bound - 1;
}();

// The short path's limits: digits that certainly fit, all of them in the
// number's integer; for an integer item in 32 bits with a sign, so that
// converting it cannot fail; for an exponent, in its range.
constexpr std::int64_t kPlainDigits = NumberText::kLeadingDigits;
constexpr std::int64_t kPlainIntegerDigits = std::numeric_limits<std::int32_t>::digits10;
constexpr std::int64_t kPlainExponentDigits = kMaxExponentDigits;
// Where the short path meets them, or the window's end, it declines: any
// failure that it returns means only that, and the general path then
// reads the item and finds the real one.
constexpr ListError kDeclined = ListError::InvalidNumber;

// The short path's cursor: the stream's window. The NUL after it fails
// every test of a byte in the grammar, so that no bounds test is needed;
// a NUL declines.
class WindowCursor {
public:
  static constexpr bool kTakesAll = false;
  explicit WindowCursor(const char *next) : next_(next) {}
  int peek() const { return static_cast<unsigned char>(*next_); }
  void advance(std::ptrdiff_t by = 1) { next_ += by; }
  const char *position() const { return next_; }

private:
  const char *next_;
};

// Fails with error, having taken the byte c that shows it, if there is one.
template <typename Cursor> ListError fail(Cursor &cursor, int c, ListError error) {
  if (c != kEnd)
    cursor.advance();
  return error;
}

// The one accumulator of digits: adds the run of digits at the cursor to
// value while has_room(value); returns how many it took. A full value
// reads no further byte. The first three are taken before the loop, whose
// setup costs about as much as a digit: short runs are the common ones
// (bench/run).
template <typename Cursor>
[[gnu::always_inline]] inline bool take_digit(Cursor &cursor, std::uint64_t &value) {
  const unsigned digit = static_cast<unsigned>(cursor.peek()) - unsigned{'0'};
  if (digit > 9)
    return false;
  value = value * 10 + digit;
  cursor.advance();
  return true;
}
// The short path's cursor takes the whole run: its limits count the
// digits after it.
template <typename Cursor, typename HasRoom>
[[gnu::always_inline]] inline bool has_room_in(HasRoom has_room, std::uint64_t value) {
  if constexpr (Cursor::kTakesAll)
    return has_room(value);
  else
    return true;
}
template <typename Cursor, typename HasRoom>
[[gnu::always_inline]] inline std::int64_t take_digits(Cursor &cursor, std::uint64_t &value,
                                                       HasRoom has_room) {
  if (!has_room_in<Cursor>(has_room, value) || !take_digit(cursor, value))
    return 0;
  if (!has_room_in<Cursor>(has_room, value) || !take_digit(cursor, value))
    return 1;
  if (!has_room_in<Cursor>(has_room, value) || !take_digit(cursor, value))
    return 2;
  std::int64_t count = 3;
  while (has_room_in<Cursor>(has_room, value) && take_digit(cursor, value))
    ++count;
  return count;
}

// A run of a number's digits, before or after its point. The first
// kLeadingDigits significant ones go in the number's integer (leading
// zeros leave it at zero), the rest up to kMaxDigits in its text, and later
// ones are dropped without rounding but still move the point. The short
// path keeps no text: its limit on digits declines a number that would.
// Returns the digits in the run.
template <typename Cursor>
[[gnu::always_inline]] inline std::int64_t take_number_digits(Cursor &cursor, NumberText &number,
                                                              bool after_point) {
  std::uint64_t leading = number.leading;
  std::int64_t count = take_digits(
      cursor, leading, [](std::uint64_t value) { return value < NumberText::kLeadingRoom; });
  number.leading = leading;
  if (after_point)
    number.scale -= count;
  if constexpr (Cursor::kTakesAll) {
    constexpr int kTrailingRoom = NumberText::kMaxDigits - NumberText::kLeadingDigits;
    for (int c; list_bytes::is_digit(c = cursor.peek()); cursor.advance(), ++count) {
      if (number.trailing_count < kTrailingRoom) {
        number.trailing[number.trailing_count++] = static_cast<char>(c);
        if (after_point)
          --number.scale;
      } else if (!after_point) {
        ++number.scale;
      }
    }
  }
  return count;
}

// A set of bytes as a table: one load instead of a test for each member.
// Indexed by the byte plus one, so that the end of the input has a place;
// an unsigned index needs no sign extension.
struct ByteSet {
  bool has[257] = {};
  constexpr bool operator()(int c) const { return has[static_cast<unsigned>(c + 1)]; }
};
template <typename Member> constexpr ByteSet byte_set(Member member) {
  ByteSet set;
  for (int c = kEnd; c <= 255; ++c)
    set.has[c + 1] = member(c);
  return set;
}
// The classes that the scan tests on every value, in one object, so that
// one base address serves them all.
struct ByteSets {
  // The bytes that may follow a value: a separator's, and the input's end.
  ByteSet ends_value = byte_set([](int c) { return list_bytes::is_separator(c) || c == kEnd; });
  ByteSet blanks = byte_set([](int c) { return list_bytes::is_blank(c); });
  ByteSet signs = byte_set([](int c) { return list_bytes::is_sign(c); });
  // What may follow a separator's blanks: its comma, or the NUL at the
  // short path's window's end.
  ByteSet comma_or_nul = byte_set([](int c) { return c == ',' || c == '\0'; });
  ByteSet exponent_letters = byte_set([](int c) { return list_bytes::is_exponent_letter(c); });
};
inline constexpr ByteSets byte_sets;
inline constexpr const ByteSet &ends_value = byte_sets.ends_value;
inline constexpr const ByteSet &blanks = byte_sets.blanks;
inline constexpr const ByteSet &signs = byte_sets.signs;
inline constexpr const ByteSet &comma_or_nul = byte_sets.comma_or_nul;
inline constexpr const ByteSet &exponent_letters = byte_sets.exponent_letters;

// { blank }: the byte after them.
template <typename Cursor> [[gnu::always_inline]] inline int take_blanks(Cursor &cursor) {
  int c;
  while (blanks(c = cursor.peek()))
    cursor.advance();
  return c;
}

// sign = "+" | "-". Whether it was a minus.
template <typename Cursor> [[gnu::always_inline]] inline bool take_sign(Cursor &cursor) {
  // Stepped over without a branch: signs in input are as good as random.
  const int c = cursor.peek();
  cursor.advance(signs(c) ? 1 : 0);
  return c == '-';
}

// separator = { blank } [ "," ], at a byte that ends_value: a slash, the
// record's end or the input's end stays for the next item or for the end
// of the READ. False where the short path declines.
template <typename Cursor> [[gnu::always_inline]] inline bool take_separator(Cursor &cursor) {
  int c = cursor.peek();
  // The first blank before the loop: a separator of one blank, the common
  // one, then meets two tests that each go one way.
  if (blanks(c)) {
    cursor.advance();
    c = take_blanks(cursor);
  }
  // One test for both, after blanks or none: most separators end at the
  // next item's first byte.
  if (comma_or_nul(c)) [[unlikely]] {
    if (c == ',')
      cursor.advance();
    else if (!Cursor::kTakesAll)
      // Blanks up to the window's end, as no value ends at its NUL: a
      // comma may begin the next one.
      return false;
  }
  return true;
}

// The value of a repeat factor's digits, or UINT32_MAX if it is larger.
inline std::uint32_t factor_value(const NumberText &number) {
  if (number.significant_digits() + number.scale > 10)
    return UINT32_MAX;
  std::uint64_t value = number.leading;
  for (std::int64_t i = 0; i < number.scale; ++i)
    value *= 10;
  return value > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(value);
}

// value = [ factor "*" ] ( number | null ); number = [ sign ] mantissa
// [ exponent ], then a separator; the cursor at the value's first byte.
template <typename Cursor>
[[gnu::always_inline]] inline ListError scan_number(Cursor &cursor, ListItem &item,
                                                    ItemType type) {
  using namespace list_bytes;
  NumberText &number = item.number;
  item.kind = ListItem::Kind::Value;
  bool had_factor = false;
  for (;;) {
    const int first = cursor.peek();
    number.negative = take_sign(cursor);
    std::int64_t digits = take_number_digits(cursor, number, false);
    int c = cursor.peek();
    bool had_point = false;
    if (type == ItemType::Real && c == '.') {
      cursor.advance();
      had_point = true;
      digits += take_number_digits(cursor, number, true);
      c = cursor.peek();
    }
    if constexpr (!Cursor::kTakesAll) {
      if (digits > (type == ItemType::Real ? kPlainDigits : kPlainIntegerDigits))
        return kDeclined;
    }
    // Most numbers end here; none of the forms below begins with a byte
    // that ends a value. An integer is most often a READ's last item, so
    // its record's end is tested first: a separator never takes it.
    if (type == ItemType::Integer && digits != 0 && c == '\n')
      return ListError::None;
    if (digits != 0 && ends_value(c)) [[likely]]
      break;
    // An integer item stops at a point: tested after its common end.
    if (type == ItemType::Integer && c == '.') [[unlikely]]
      return fail(cursor, c, ListError::InvalidInteger);

    // The short path takes no factor: it declines at the '*', which no
    // form below takes.
    if (Cursor::kTakesAll && c == '*') [[unlikely]] {
      // Unsigned digits alone before a '*' are a repeat factor, and a
      // value has one at most. Copies beyond the READ's items are dropped,
      // so a huge factor saturates.
      if (had_factor)
        return fail(cursor, c, ListError::InvalidNumber);
      const std::uint32_t factor = is_sign(first) || had_point ? 0 : factor_value(number);
      cursor.advance();
      if (factor == 0)
        return ListError::BadRepetitionCount;
      had_factor = true;
      item.repeat = factor;
      number.clear();
      if (ends_value(cursor.peek())) {
        item.kind = ListItem::Kind::Null;
        break;
      }
      continue;
    }
    if (digits == 0) [[unlikely]] {
      // The short path takes an item's blanks here, where no number
      // begins, having taken nothing else: most values begin where the
      // separator before them left the cursor.
      if (!Cursor::kTakesAll && blanks(first)) {
        take_blanks(cursor);
        continue;
      }
      return fail(cursor, c, ListError::InvalidNumber);
    }

    // exponent = ( letter [ sign ] | sign ) digits
    if (exponent_letters(c)) {
      if (type == ItemType::Integer) [[unlikely]]
        return fail(cursor, c, ListError::InvalidInteger);
      cursor.advance();
    } else if (!signs(c)) [[unlikely]] {
      return fail(cursor, c, ListError::InvalidNumber);
    } else if constexpr (!Cursor::kTakesAll) {
      // An integer item's exponent moves its point: the short path takes
      // an integer's digits alone.
      if (type == ItemType::Integer)
        return kDeclined;
    }
    const bool negative = take_sign(cursor);
    std::uint64_t exponent = 0;
    const std::int64_t exponent_digits =
        take_digits(cursor, exponent, [](std::uint64_t value) { return value <= kMaxExponent; });
    if (exponent_digits == 0)
      return fail(cursor, cursor.peek(), ListError::ExponentField);
    if constexpr (!Cursor::kTakesAll) {
      if (exponent_digits > kPlainExponentDigits)
        return kDeclined;
    }
    if (exponent > kMaxExponent)
      return ListError::ExponentField;
    if (!ends_value(c = cursor.peek())) [[unlikely]]
      return fail(cursor, c, ListError::InvalidNumber);
    number.scale += negative ? -static_cast<std::int64_t>(exponent)
                             : static_cast<std::int64_t>(exponent);
    break;
  }
  if constexpr (Cursor::kTakesAll) {
    // A read that failed cut the value off: the bytes that were to come
    // may have gone on with it, so it is not taken.
    if (cursor.peek() == kEnd && cursor.failure_at_end() == ListError::ReadFailed)
      return ListError::ReadFailed;
  }
  return take_separator(cursor) ? ListError::None : kDeclined;
}

// item = { blank | record end } ( value | "," | "/" ): a null value or a
// slash alone is an item too. The short path takes values alone, from the
// record it is in, and their blanks where it finds no number (scan_number).
template <typename Cursor>
[[gnu::always_inline]] inline ListError scan_item(Cursor &cursor, ListItem &item, ItemType type) {
  using namespace list_bytes;
  if constexpr (Cursor::kTakesAll) {
    int c = take_blanks(cursor);
    if (c == '\n') [[unlikely]] {
      while (is_blank(c = cursor.peek()) || c == '\n')
        cursor.advance();
      if (c != kEnd)
        item.after_line_end = cursor.offset();
    }
    switch (c) {
    case kEnd:
      return cursor.failure_at_end();
    case '/':
      cursor.advance();
      item.kind = ListItem::Kind::Slash;
      return ListError::None;
    case ',':
      cursor.advance();
      item.kind = ListItem::Kind::Null;
      return ListError::None;
    default:
      item.start = cursor.offset();
      break;
    }
  }
  return scan_number(cursor, item, type);
}

} // namespace value_scan
} // namespace rt

#endif
