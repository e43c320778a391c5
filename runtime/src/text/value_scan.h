// The grammar of a list-directed item, written once over a cursor (its
// rules: docs/design.md, "The grammar of a value"). Two cursors walk it,
// and what each takes of it is the cursor's own (ScanCursor): the
// tokeniser's short path a WindowCursor over the stream's window, which
// declines where the window ends and beyond its limits; the general path
// one that refills (list_tokenizer.cpp), which takes every form and
// reports every failure. It knows the lexical form of numbers, not their
// value: that is number_conversion's.
#ifndef RUNTIME_VALUE_SCAN_H
#define RUNTIME_VALUE_SCAN_H

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "numbers/number_conversion.h"
#include "stream/input_stream.h"
#include "text/list_bytes.h"
#include "words/list_error.h"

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

// Whether an item of type most often ends its READ, as powers' exponent
// does: its record's end is then tested before the bytes of a separator,
// which never takes it.
constexpr bool ends_read_most_often(ItemType type) { return type == ItemType::Integer; }

constexpr int kEnd = InputStream::kEnd;
// A larger exponent is a failure, not an infinity or a zero.
constexpr int kMaxExponentDigits = 8;
constexpr std::uint64_t kMaxExponent = [] {
  std::uint64_t bound = 1;
  for (int i = 0; i < kMaxExponentDigits; ++i)
    bound *= 10;
  return bound - 1;
}();

// What a scan ends in: the item taken (ListError::None), a failure that the
// report names, or declined: a cursor with limits met what lies beyond
// them and took nothing, so that the general path reads the item. Declined
// is never a READ's failure.
class Scan {
public:
  constexpr Scan(ListError error) : value_(static_cast<int>(error)) {}
  static constexpr Scan declined() { return Scan(kDeclined); }
  constexpr bool taken() const { return value_ == static_cast<int>(ListError::None); }
  // Of a scan by a cursor that never declines.
  constexpr ListError error() const { return static_cast<ListError>(value_); }

private:
  static constexpr int kDeclined = -1;
  explicit constexpr Scan(int value) : value_(value) {}
  int value_;
};

// How many digits a cursor takes, or none: a cursor with limits takes
// each run of digits whole into the number's integer, keeping no text,
// and declines a number or an exponent of more digits than its limit;
// one without takes digits while the integer has room and keeps the rest
// as text (take_number_digits).
struct DigitLimits {
  std::int64_t real;
  std::int64_t integer;
  std::int64_t real_exponent;
  std::int64_t integer_exponent;

  constexpr std::int64_t digits(ItemType type) const {
    return type == ItemType::Real ? real : integer;
  }
  constexpr std::int64_t exponent_digits(ItemType type) const {
    return type == ItemType::Real ? real_exponent : integer_exponent;
  }
  constexpr bool none() const { return real == std::numeric_limits<std::int64_t>::max(); }
};
inline constexpr DigitLimits kNoDigitLimits = {
    std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max(),
    std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max()};

// A cursor over the input, and what it takes of the grammar: the two paths
// differ in their cursors alone.
template <typename C>
concept ScanCursor = requires(C cursor, int c, ListError error) {
  // The byte at the cursor, kEnd at the input's end; and past it.
  { cursor.peek() } -> std::same_as<int>;
  cursor.advance();
  cursor.advance(std::ptrdiff_t{1});
  // A failure, having taken the byte c that shows it, or declined.
  { cursor.fail(c, error) } -> std::same_as<Scan>;
  // Whether c, at the cursor, is where the cursor's window ends, so that
  // it cannot tell what follows and declines.
  { cursor.ends_window(c) } -> std::same_as<bool>;
  // Whether a read that failed cut the value off at the cursor: the bytes
  // that were to come may have gone on with it, so it is not taken.
  { cursor.cut_off() } -> std::same_as<bool>;
  // Whether it takes an item's start (blanks and record ends before it, a
  // null value, a slash, the input's end: such a cursor gives offset() and
  // failure_at_end() too) and a repeat factor; else it takes values alone,
  // and declines the rest. A cursor that takes blanks
  // late looks for an item's blanks only where no number begins, having
  // taken nothing, and then scans the value again: most values begin
  // where the separator before them left the cursor.
  requires std::same_as<decltype(C::kTakesItemStart), const bool>;
  requires std::same_as<decltype(C::kTakesBlanksLate), const bool>;
  requires std::same_as<decltype(C::kTakesRepeatFactor), const bool>;
  requires std::same_as<decltype(C::kDigitLimits), const DigitLimits>;
};

// The short path's cursor: the stream's window, in the record it starts in.
// The NUL after the window fails every test of a byte in the grammar, so
// that no bounds test is needed; a NUL declines, and so does every failure,
// which the general path then names.
class WindowCursor {
public:
  static constexpr bool kTakesItemStart = false;
  static constexpr bool kTakesBlanksLate = true;
  static constexpr bool kTakesRepeatFactor = false;
  // Digits that certainly fit, all of them in the number's integer; for an
  // integer item in 32 bits with a sign, so that converting it cannot fail,
  // and no exponent, which moves its point; for a real's exponent, in its
  // range.
  static constexpr DigitLimits kDigitLimits = {NumberText::kLeadingDigits,
                                               std::numeric_limits<std::int32_t>::digits10,
                                               kMaxExponentDigits, 0};

  explicit WindowCursor(const char *next) : next_(next) {}
  int peek() const { return static_cast<unsigned char>(*next_); }
  void advance(std::ptrdiff_t by = 1) { next_ += by; }
  const char *position() const { return next_; }
  static Scan fail(int, ListError) { return Scan::declined(); }
  static bool ends_window(int c) { return c == '\0'; }
  // Its window's NUL declines a value first.
  static bool cut_off() { return false; }

private:
  const char *next_;
};

// The one accumulator of digits: adds the run of digits at the cursor to
// value while has_room(value), or the whole run for a cursor with digit
// limits, which count the digits after it; returns how many it took. A
// full value reads no further byte. The first three are taken before the
// loop, whose setup costs about as much as a digit: short runs are the
// common ones (bench/run).
template <ScanCursor Cursor>
[[gnu::always_inline]] inline bool take_digit(Cursor &cursor, std::uint64_t &value) {
  const unsigned digit = static_cast<unsigned>(cursor.peek()) - unsigned{'0'};
  if (digit > 9)
    return false;
  value = value * 10 + digit;
  cursor.advance();
  return true;
}
template <ScanCursor Cursor, typename HasRoom>
[[gnu::always_inline]] inline bool has_room_in(HasRoom has_room, std::uint64_t value) {
  if constexpr (Cursor::kDigitLimits.none())
    return has_room(value);
  else
    return true;
}
template <ScanCursor Cursor, typename HasRoom>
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
// ones are dropped without rounding but still move the point. A cursor
// with digit limits keeps no text: they decline a number that would.
// Returns the digits in the run.
template <ScanCursor Cursor>
[[gnu::always_inline]] inline std::int64_t take_number_digits(Cursor &cursor, NumberText &number,
                                                              bool after_point) {
  std::uint64_t leading = number.leading;
  std::int64_t count = take_digits(
      cursor, leading, [](std::uint64_t value) { return value < NumberText::kLeadingRoom; });
  number.leading = leading;
  if (after_point)
    number.scale -= count;
  if constexpr (Cursor::kDigitLimits.none()) {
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
template <ScanCursor Cursor> [[gnu::always_inline]] inline int take_blanks(Cursor &cursor) {
  int c;
  while (blanks(c = cursor.peek()))
    cursor.advance();
  return c;
}

// sign = "+" | "-". Whether it was a minus.
template <ScanCursor Cursor> [[gnu::always_inline]] inline bool take_sign(Cursor &cursor) {
  // Stepped over without a branch: signs in input are as good as random.
  const int c = cursor.peek();
  cursor.advance(signs(c) ? 1 : 0);
  return c == '-';
}

// separator = { blank } [ "," ], at a byte that ends_value: a slash, the
// record's end or the input's end stays for the next item or for the end
// of the READ.
template <ScanCursor Cursor> [[gnu::always_inline]] inline Scan take_separator(Cursor &cursor) {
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
    else if (cursor.ends_window(c))
      // Blanks up to the window's end: a comma may begin what follows.
      return Scan::declined();
  }
  return ListError::None;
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

// value = [ factor "*" ] ( number | null ) separator; number = [ sign ]
// mantissa [ exponent ]; the cursor at the value's first byte.
template <ScanCursor Cursor>
[[gnu::always_inline]] inline Scan scan_number(Cursor &cursor, ListItem &item, ItemType type) {
  using namespace list_bytes;
  constexpr DigitLimits limits = Cursor::kDigitLimits;
  NumberText &number = item.number;
  item.kind = ListItem::Kind::Value;
  bool had_factor = false;
  // Once more after a repeat factor, or after an item's blanks on a cursor
  // that takes them late.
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
    if (digits > limits.digits(type))
      return Scan::declined();
    // Most numbers end here; none of the forms below begins with a byte
    // that ends a value. At its record's end a value has no separator.
    if (ends_read_most_often(type) && digits != 0 && c == '\n')
      return ListError::None;
    if (digits != 0 && ends_value(c)) [[likely]]
      break;
    // An integer item stops at a point: tested after its common end.
    if (type == ItemType::Integer && c == '.') [[unlikely]]
      return cursor.fail(c, ListError::InvalidInteger);

    if (Cursor::kTakesRepeatFactor && c == '*') [[unlikely]] {
      // Unsigned digits alone before a '*' are a repeat factor, and a
      // value has one at most. Copies beyond the READ's items are dropped,
      // so a huge factor saturates.
      if (had_factor)
        return cursor.fail(c, ListError::InvalidNumber);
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
      if (Cursor::kTakesBlanksLate && blanks(first)) {
        take_blanks(cursor);
        continue;
      }
      return cursor.fail(c, ListError::InvalidNumber);
    }

    // exponent = ( letter [ sign ] | sign ) digits
    if (exponent_letters(c)) {
      if (type == ItemType::Integer) [[unlikely]]
        return cursor.fail(c, ListError::InvalidInteger);
      cursor.advance();
    } else if (!signs(c)) [[unlikely]] {
      return cursor.fail(c, ListError::InvalidNumber);
    }
    const bool negative = take_sign(cursor);
    std::uint64_t exponent = 0;
    const std::int64_t exponent_digits =
        take_digits(cursor, exponent, [](std::uint64_t value) { return value <= kMaxExponent; });
    if (exponent_digits == 0)
      return cursor.fail(cursor.peek(), ListError::ExponentField);
    if (exponent_digits > limits.exponent_digits(type))
      return Scan::declined();
    if (exponent > kMaxExponent) // no one byte shows it
      return cursor.fail(kEnd, ListError::ExponentField);
    if (!ends_value(c = cursor.peek())) [[unlikely]]
      return cursor.fail(c, ListError::InvalidNumber);
    number.scale +=
        negative ? -static_cast<std::int64_t>(exponent) : static_cast<std::int64_t>(exponent);
    break;
  }
  if (cursor.cut_off())
    return ListError::ReadFailed;
  return take_separator(cursor);
}

// item = { blank | record end } ( value | "," | "/" ): a null value or a
// slash alone is an item too.
template <ScanCursor Cursor>
[[gnu::always_inline]] inline Scan scan_item(Cursor &cursor, ListItem &item, ItemType type) {
  if constexpr (Cursor::kTakesItemStart) {
    int c = take_blanks(cursor);
    if (c == '\n') [[unlikely]] {
      while (list_bytes::is_blank(c = cursor.peek()) || c == '\n')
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
