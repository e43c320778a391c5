#include "text/list_tokenizer.h"

namespace rt {

namespace {
constexpr int kEnd = InputStream::kEnd;

// The general path's cursor: the stream's read position, in locals while
// one item is scanned, and handed back at the end. Every function that
// takes it is inlined and nothing takes its address, so that the compiler
// can keep it in registers: in the stream, each byte would go through
// memory, as any store of a digit's text might change it. No destructor
// hands it back: one would need the C++ library's unwinder.
class RefillCursor {
public:
  // Every form, and every failure named.
  static constexpr bool kTakesItemStart = true;
  static constexpr bool kTakesBlanksLate = false;
  static constexpr bool kTakesRepeatFactor = true;
  static constexpr value_scan::DigitLimits kDigitLimits = value_scan::kNoDigitLimits;
  explicit RefillCursor(InputStream &stream)
      : stream_(stream), next_(stream.window()), end_(stream.window_end()) {}
  RefillCursor(const RefillCursor &) = delete;
  RefillCursor &operator=(const RefillCursor &) = delete;
  void hand_back() { stream_.skip_to(next_); }
  void hand_back_at_record_start() { stream_.skip_to_record_start(next_); }

  // The byte at the cursor, refilling the window at its end; kEnd at the
  // input's. The NUL after the window is the only byte that needs the
  // bounds test.
  [[gnu::always_inline]] int peek() {
    const int c = static_cast<unsigned char>(*next_);
    if (c != 0 || next_ < end_) [[likely]]
      return c;
    const int got = stream_.refill_from(next_);
    next_ = stream_.window();
    end_ = stream_.window_end();
    // The refill took the byte; it stays at the cursor until advance().
    if (got != kEnd)
      --next_;
    return got;
  }
  // Past the byte that peek() gave, never past the end.
  void advance(std::ptrdiff_t by = 1) { next_ += by; }
  // Of the byte that peek() gave.
  long long offset() const { return stream_.offset_of(next_); }

  ListError failure_at_end() const {
    return stream_.error() != 0 ? ListError::ReadFailed : ListError::EndOfFile;
  }
  // Fails with error, having taken the byte c that shows it, if there is
  // one.
  value_scan::Scan fail(int c, ListError error) {
    if (c != kEnd)
      advance();
    return error;
  }
  // peek() refills the window at its end: a NUL it gives is a byte of the
  // input.
  static bool ends_window(int) { return false; }
  bool cut_off() { return peek() == kEnd && stream_.error() != 0; }

private:
  InputStream &stream_;
  const char *next_;
  const char *end_;
};
} // namespace

ListError ListTokenizer::next(ListItem &item, ItemType type) {
  // Field by field: the digits' text is read only as far as the count
  // says. Every item that scans sets its kind.
  item.repeat = 1;
  item.number.clear();
  item.after_line_end = -1;
  RefillCursor cursor(input_);
  // It never declines.
  const ListError error = value_scan::scan_item(cursor, item, type).error();
  cursor.hand_back();
  return error;
}

ListError ListTokenizer::skip_rest_of_record_in_general() {
  RefillCursor cursor(input_);
  int c;
  while ((c = cursor.peek()) != '\n' && c != kEnd)
    cursor.advance();
  // A read that fails ends no record: the READ under way still began where
  // it did, and its report says so.
  if (c == kEnd) {
    if (input_.error() != 0) {
      cursor.hand_back();
      return ListError::ReadFailed;
    }
  } else {
    cursor.advance();
  }
  cursor.hand_back_at_record_start();
  return ListError::None;
}

} // namespace rt
