#include "list_tokenizer.h"

namespace rt {

namespace {
constexpr int kEnd = InputStream::kEnd;
constexpr std::int32_t kMaxExponent = 99999999;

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

using namespace list_bytes;

constexpr ByteSet ends_value =
    byte_set([](int c) { return is_separator(c) || c == kEnd; });

// The stream's read position, in locals while one item is scanned, and
// handed back at the end. Every function that takes it is inlined and
// nothing takes its address, so that the compiler can keep it in
// registers: in the stream, each byte would go through memory, as any
// store of a digit's text might change it. No destructor hands it back:
// one would need the C++ library's unwinder.
class Scan {
public:
  explicit Scan(InputStream &stream)
      : stream_(stream), next_(stream.window()), end_(stream.window_end()) {}
  Scan(const Scan &) = delete;
  Scan &operator=(const Scan &) = delete;
  void hand_back() { stream_.skip_to(next_); }
  void hand_back_at_record_start() { stream_.skip_to_record_start(next_); }
  // The offset of the next byte in the input.
  long long offset() {
    stream_.skip_to(next_);
    return stream_.position();
  }

  [[gnu::always_inline]] int get() {
    if (next_ < end_) [[likely]]
      return static_cast<unsigned char>(*next_++);
    const int c = stream_.refill_from(next_);
    next_ = stream_.window();
    end_ = stream_.window_end();
    return c;
  }
  // get() for a loop that goes on while the byte is in_class, a class
  // without the NUL: the NUL after the window fails the class test, so
  // that only a byte that fails it needs the bounds test.
  template <typename InClass> [[gnu::always_inline]] int get_while(InClass in_class) {
    const int c = static_cast<unsigned char>(*next_);
    if (in_class(c) || c != 0 || next_ < end_) [[likely]] {
      ++next_;
      return c;
    }
    return get();
  }
  // Only after a get() that returned a byte.
  void unget() { --next_; }

  ListError failure_at_end() const {
    return stream_.error() != 0 ? ListError::ReadFailed : ListError::EndOfFile;
  }

private:
  InputStream &stream_;
  const char *next_;
  const char *end_;
};

// Adds the run of digits that starts with c; returns the byte after it.
// The first kMaxDigits significant digits are kept, the first
// kLeadingDigits of them in the integer, in locals while they go in; later
// ones are dropped without rounding but still move the decimal point.
[[gnu::always_inline]] inline int scan_digits(Scan &scan, int c, NumberText &number,
                                              bool after_point, bool &any_digit) {
  if (!is_digit(c))
    return c;
  any_digit = true;
  std::uint64_t leading = number.leading;
  std::int64_t taken = 0;
  // Leading zeros leave the integer at zero and so are not counted.
  while (leading < NumberText::kLeadingRoom) {
    leading = leading * 10 + (static_cast<std::uint64_t>(c) - '0');
    ++taken;
    c = scan.get_while(is_digit);
    if (!is_digit(c))
      break;
  }
  number.leading = leading;
  if (after_point)
    number.scale -= taken;

  constexpr int kTrailingRoom = NumberText::kMaxDigits - NumberText::kLeadingDigits;
  for (; is_digit(c); c = scan.get()) {
    if (number.trailing_count < kTrailingRoom) {
      number.trailing[number.trailing_count++] = static_cast<char>(c);
      if (after_point)
        --number.scale;
    } else if (!after_point) {
      ++number.scale;
    }
  }
  return c;
}

// The value of a repeat factor's digits, or UINT32_MAX if it is larger.
std::uint32_t factor_value(const NumberText &number) {
  if (number.significant_digits() + number.scale > 10)
    return UINT32_MAX;
  std::uint64_t value = number.leading;
  for (std::int64_t i = 0; i < number.scale; ++i)
    value *= 10;
  return value > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(value);
}

// After a value: blanks and one comma are its separator; a slash or the
// record's end is left for the next item or for the end of the READ.
[[gnu::always_inline]] inline ListError end_of_value(Scan &scan, int c) {
  while (is_blank(c))
    c = scan.get();
  if (c != ',' && c != kEnd)
    scan.unget();
  return ListError::None;
}

[[gnu::always_inline]] inline ListError scan_exponent(Scan &scan, int c, NumberText &number) {
  bool negative = false;
  if (c == '+' || c == '-') {
    negative = c == '-';
    c = scan.get();
  }
  if (!is_digit(c))
    return ListError::ExponentField;
  std::int32_t exponent = 0;
  while (is_digit(c)) {
    exponent = exponent * 10 + (c - '0');
    if (exponent > kMaxExponent)
      return ListError::ExponentField;
    c = scan.get_while(is_digit);
  }
  if (!ends_value(c)) [[unlikely]]
    return ListError::InvalidNumber;
  number.scale += negative ? -exponent : exponent;
  return end_of_value(scan, c);
}

[[gnu::always_inline]] inline ListError scan_number(Scan &scan, int c, ListItem &item,
                                                    ItemType type) {
  NumberText &number = item.number;
  item.kind = ListItem::Kind::Value;

  // Leading digits are a repeat factor if a '*' follows them. Copies
  // beyond the READ's items are dropped, so a huge factor saturates.
  bool any_digit = false;
  c = scan_digits(scan, c, number, false, any_digit);
  bool had_factor = false;
  if (c == '*') [[unlikely]] {
    const std::uint32_t factor = factor_value(number);
    if (factor == 0)
      return ListError::BadRepetitionCount;
    had_factor = true;
    item.repeat = factor;
    number.clear();
    any_digit = false;
    c = scan.get();
    if (ends_value(c)) {
      item.kind = ListItem::Kind::Null;
      return end_of_value(scan, c);
    }
  }
  if (!any_digit) {
    if (c == '+' || c == '-') {
      number.negative = c == '-';
      c = scan.get();
    }
    c = scan_digits(scan, c, number, false, any_digit);
  }

  if (c == '.') {
    if (type == ItemType::Integer) [[unlikely]]
      return ListError::InvalidInteger;
    c = scan_digits(scan, scan.get(), number, true, any_digit);
  }
  // Most numbers end here; none of the forms below begins with a byte
  // that ends a value.
  if (any_digit && ends_value(c)) [[likely]]
    return end_of_value(scan, c);
  // A factor is unsigned digits alone; a second '*' is no number at all.
  if (c == '*') [[unlikely]]
    return had_factor ? ListError::InvalidNumber : ListError::BadRepetitionCount;
  if (!any_digit) [[unlikely]]
    return ListError::InvalidNumber;

  if (is_exponent_letter(c)) {
    if (type == ItemType::Integer) [[unlikely]]
      return ListError::InvalidInteger;
    c = scan.get();
    if (c == '+' || c == '-' || is_digit(c))
      return scan_exponent(scan, c, number);
    return ListError::ExponentField;
  }
  if (c == '+' || c == '-')
    return scan_exponent(scan, c, number);
  if (!ends_value(c)) [[unlikely]]
    return ListError::InvalidNumber;
  return end_of_value(scan, c);
}

[[gnu::always_inline]] inline ListError scan_item(Scan &scan, ListItem &item, ItemType type) {
  int c = scan.get();
  while (is_blank(c))
    c = scan.get();
  if (c == '\n') [[unlikely]] {
    while (is_blank(c) || c == '\n')
      c = scan.get();
    if (c != kEnd)
      item.after_line_end = scan.offset() - 1;
  }
  // Most values begin with a digit or a sign: tested first, they skip the
  // switch.
  if (is_digit(c) || c == '-' || c == '+') [[likely]]
    return scan_number(scan, c, item, type);
  switch (c) {
  case kEnd:
    return scan.failure_at_end();
  case '/':
    item.kind = ListItem::Kind::Slash;
    return ListError::None;
  case ',':
    item.kind = ListItem::Kind::Null;
    return ListError::None;
  default:
    return scan_number(scan, c, item, type);
  }
}
} // namespace

ListError ListTokenizer::next(ListItem &item, ItemType type) {
  // Field by field: the digits' text is read only as far as the count
  // says. Every item that scans sets its kind.
  item.repeat = 1;
  item.number.clear();
  item.after_line_end = -1;
  Scan scan(input_);
  const ListError error = scan_item(scan, item, type);
  scan.hand_back();
  return error;
}

ListError ListTokenizer::skip_rest_of_record_in_general() {
  Scan scan(input_);
  int c;
  do
    c = scan.get();
  while (c != '\n' && c != kEnd);
  // A read that fails ends no record: the READ under way still began where
  // it did, and its report says so.
  if (c == kEnd && input_.error() != 0) {
    scan.hand_back();
    return ListError::ReadFailed;
  }
  scan.hand_back_at_record_start();
  return ListError::None;
}

} // namespace rt
