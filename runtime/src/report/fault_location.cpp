#include "report/fault_location.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "report/value_causes.h"
#include "stream/input_buffer.h"
#include "text/list_bytes.h"
#include "words/report_words.h"

namespace rt {

namespace {
constexpr int kTabStop = 8;
// Bytes of the line shown before the value, and of the line and the value
// after the value's first byte; longer ones are cut.
constexpr long long kShownBefore = 40;
constexpr long long kShownAfter = 40;

// Static: the fatal path allocates nothing, and a report is written once.
// As large as the reader's buffer, so that reading the input again takes
// as many calls as reading it did.
char scratch[kInputBufferSize];

using list_bytes::is_separator;

// Offsets in the input and columns on a line as shown, each of its own
// type, so that neither passes for the other or for a line number.
struct Offset {
  long long bytes = 0;
  auto operator<=>(const Offset &) const = default;
};
struct Column {
  long long value = 0; // 0 for the first
};

// A place in the input: its offset, its 1-based line, and the columns
// before it on that line.
struct Place {
  Offset offset;
  long long line = 1;
  Column column;
  Offset line_start;
  char last = '\0';                   // the byte before it
  bool after_carriage_return = false; // a CR before it, anywhere
  // Lines before its own that hold more than blanks.
  long long lines_with_values = 0;
  bool line_has_value = false; // before it on its line
};

// The input is walked eight bytes at a time, a word whose lowest byte is
// the first in memory, so that no run of bytes costs the report much more
// than it cost the READ (bench/report-readback).
using Word = std::uint64_t;
constexpr Word kOnes = 0x0101010101010101;
constexpr Word kLow7 = 0x7f7f7f7f7f7f7f7f;
constexpr Word kHigh = ~kLow7;
constexpr int kWordBytes = sizeof(Word);

Word load_word(const char *bytes) {
  Word word;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::big)
    word = __builtin_bswap64(word);
  return word;
}
// The high bit of each byte of word that is c, and no other bit.
constexpr Word bytes_equal(Word word, char c) {
  const Word differs = word ^ (kOnes * static_cast<unsigned char>(c));
  return ~(((differs & kLow7) + kLow7) | differs | kLow7);
}
int byte_count(Word bytes) { return static_cast<int>(((bytes >> 7) * kOnes) >> 56); }
int first_byte(Word bytes) { return std::countr_zero(bytes) / 8; }
int last_byte(Word bytes) { return (63 - std::countl_zero(bytes)) / 8; }

// The column after a word's bytes from from on, at column, where tabs holds
// the tabs among them: every tab after the first moves to the next stop
// from a stop, as fewer than 8 bytes lie between two. Only the additions
// and the mask wait for the column before.
long long column_after(long long column, int from, Word tabs) {
  static_assert(std::has_single_bit(unsigned{kTabStop}));
  if (tabs == 0)
    return column + kWordBytes - from;
  const long long to_first = first_byte(tabs) - from;
  const long long from_first_stop = kTabStop * byte_count(tabs) + kWordBytes - 1 - last_byte(tabs);
  return ((column + to_first) & -kTabStop) + from_first_stop;
}

// Moves place over length bytes.
void step_over(Place &place, const char *bytes, std::size_t length) {
  const char *const end = bytes + length;
  long long line = place.line;
  long long column = place.column.value;
  long long lines_with_values = place.lines_with_values;
  bool line_has_value = place.line_has_value;
  const char *line_start = nullptr; // in bytes, where one began
  const char *next = bytes;
  for (; end - next >= kWordBytes; next += kWordBytes) {
    const Word word = load_word(next);
    const Word line_ends = bytes_equal(word, '\n');
    const Word tabs = bytes_equal(word, '\t');
    auto values = [&] {
      return ~(bytes_equal(word, ' ') | tabs | bytes_equal(word, '\r') | line_ends) & kHigh;
    };
    if (tabs == kHigh) {
      column = (column & -kTabStop) + kWordBytes * kTabStop;
      continue;
    }
    if (line_ends == 0) {
      line_has_value = line_has_value || values() != 0;
      column = column_after(column, 0, tabs);
      continue;
    }
    if (line_ends == kHigh) {
      lines_with_values += line_has_value ? 1 : 0;
      line_has_value = false;
      line += kWordBytes;
      line_start = next + kWordBytes;
      column = 0;
      continue;
    }
    // Each line that ends here, with what its bytes in the word hold.
    Word before = 0; // the bits of the bytes up to the last line end taken
    for (Word left = line_ends; left != 0; left &= left - 1) {
      const Word up_to = (left & (0 - left)) - 1;
      lines_with_values += line_has_value || (values() & up_to & ~before) != 0 ? 1 : 0;
      line_has_value = false;
      before = up_to;
    }
    const int after_last = last_byte(line_ends) + 1;
    line += byte_count(line_ends);
    line_start = next + after_last;
    const Word rest = after_last == kWordBytes ? 0 : ~Word{0} << (8 * after_last);
    line_has_value = (values() & rest) != 0;
    column = column_after(0, after_last, tabs & rest);
  }
  for (; next < end; ++next) {
    if (*next == '\n') {
      lines_with_values += line_has_value ? 1 : 0;
      line_has_value = false;
      ++line;
      column = 0;
      line_start = next + 1;
    } else if (*next == '\t') {
      column = (column / kTabStop + 1) * kTabStop;
    } else {
      ++column;
      line_has_value = line_has_value || !list_bytes::is_blank(*next);
    }
  }
  place.line = line;
  place.column.value = column;
  place.lines_with_values = lines_with_values;
  place.line_has_value = line_has_value;
  if (line_start != nullptr)
    place.line_start = Offset{place.offset.bytes + (line_start - bytes)};
  if (length > 0) {
    place.offset.bytes += static_cast<long long>(length);
    place.last = end[-1];
    place.after_carriage_return =
        place.after_carriage_return || std::memchr(bytes, '\r', length) != nullptr;
  }
}

// Moves place on to offset to. False when the input cannot be read again
// that far.
bool advance(const InputStream &input, Place &place, Offset to) {
  while (place.offset < to) {
    const std::size_t want = static_cast<std::size_t>(
        std::min<long long>(to.bytes - place.offset.bytes, sizeof scratch));
    const long got = input.read_back(place.offset.bytes, scratch, want);
    if (got != static_cast<long>(want))
      return false;
    step_over(place, scratch, want);
  }
  return true;
}

// Bytes shown as add_shown_byte shows them. A tab, with tab_column, as
// blanks to the next tab stop, so that a caret below lines up.
template <typename Text>
void add_shown(Text &out, const char *bytes, std::size_t length, Quoted as,
               Column *tab_column = nullptr) {
  for (std::size_t i = 0; i < length; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c == '\t' && tab_column != nullptr) {
      const long long next = (tab_column->value / kTabStop + 1) * kTabStop;
      for (; tab_column->value < next; ++tab_column->value)
        out.add_char(' ');
      continue;
    }
    if (tab_column != nullptr)
      ++tab_column->value;
    add_shown_byte(out, c, as);
  }
}

// ":LINE:COLUMN" after a file's name, the column counted from 1.
void add_line_and_column(ReportText &report, const Place &place) {
  report.add(":");
  report.add(place.line);
  report.add(":");
  report.add(place.column.value + 1);
}

void add_severity(ReportText &report, const InputFault &fault) {
  if (fault.severity != nullptr)
    report.add(fault.severity);
}

void add_read_and_item(ReportText &report, const InputFault &fault) {
  report.add(words::kRead);
  report.add(fault.read_number);
  report.add(words::kItem);
  report.add(static_cast<long long>(fault.item_number));
  report.add(": ");
}

// The line under a location, as a value: its text as shown, from the
// first byte in reach, the column of the caret in that text, and whether
// "..." stands for what is cut off at either side.
struct CaretLine {
  // Room for every byte shown as a tab's blanks, the widest a byte shows.
  class Text {
  public:
    void add(const char *part, std::size_t part_length) {
      part_length = std::min(part_length, sizeof text_ - length_);
      std::memcpy(text_ + length_, part, part_length);
      length_ += part_length;
    }
    void add_char(char c) { add(&c, 1); }
    const char *data() const { return text_; }
    std::size_t length() const { return length_; }

  private:
    char text_[(kShownBefore + kShownAfter) * kTabStop];
    std::size_t length_ = 0;
  };

  long long line = 0;
  Text text;
  Column caret;
  bool cut_before = false;
  bool cut_after = false;
  // The bytes shown, as they are, for the causes.
  char bytes[kShownBefore + kShownAfter + 1];
  std::size_t length = 0;
  std::size_t caret_byte = 0;
};

// The line of the byte at caret, shown from first, a place on the same
// line at most kShownBefore bytes before it. False when the input cannot
// be read again.
bool read_caret_line(const InputStream &input, const Place &first, Offset caret, CaretLine &shown) {
  char *const bytes = shown.bytes;
  const long got = input.read_back(first.offset.bytes, bytes, sizeof shown.bytes);
  const auto before = static_cast<std::size_t>(caret.bytes - first.offset.bytes);
  if (got < static_cast<long>(before))
    return false;
  // The line ends at its LF, or at a CR before it.
  auto length = static_cast<std::size_t>(got);
  for (std::size_t i = before; i < length; ++i) {
    if (bytes[i] == '\n') {
      length = i > 0 && bytes[i - 1] == '\r' ? i - 1 : i;
      break;
    }
  }
  shown.cut_after = length == sizeof shown.bytes;
  if (shown.cut_after)
    --length;
  shown.line = first.line;
  shown.cut_before = first.offset > first.line_start;
  Column column = first.column;
  add_shown(shown.text, bytes, before, Quoted::Line, &column);
  shown.caret.value = static_cast<long long>(shown.text.length());
  add_shown(shown.text, bytes + before, length - before, Quoted::Line, &column);
  shown.length = length;
  shown.caret_byte = before;
  return true;
}

// " 3 | 2 x" and a caret under the byte it points at.
void add_caret_line(ReportText &report, const CaretLine &shown) {
  const std::size_t gutter_start = report.length();
  report.add(" ");
  report.add(shown.line);
  const std::size_t gutter = report.length() - gutter_start;
  report.add(" | ");
  constexpr char kCut[] = "...";
  if (shown.cut_before)
    report.add(kCut);
  report.add(shown.text.data(), shown.text.length());
  if (shown.cut_after)
    report.add(kCut);
  report.add("\n");
  for (std::size_t i = 0; i < gutter; ++i)
    report.add_char(' ');
  report.add(" | ");
  const long long caret = shown.caret.value + (shown.cut_before ? sizeof kCut - 1 : 0);
  for (long long i = 0; i < caret; ++i)
    report.add_char(' ');
  report.add("^\n");
}

// The length of the blanks and line ends that bytes begins with.
std::size_t blanks_and_line_ends(const char *bytes, std::size_t length) {
  std::size_t at = 0;
  for (; length - at >= kWordBytes; at += kWordBytes) {
    const Word word = load_word(bytes + at);
    const Word others = ~(bytes_equal(word, ' ') | bytes_equal(word, '\t') |
                          bytes_equal(word, '\r') | bytes_equal(word, '\n')) &
                        kHigh;
    if (others != 0)
      return at + first_byte(others);
  }
  while (at < length && (list_bytes::is_blank(bytes[at]) || bytes[at] == '\n'))
    ++at;
  return at;
}

// Moves place past blanks and line ends, short of to; found once it is at
// an item's first byte. False when the input cannot be read again so far.
bool advance_to_item(const InputStream &input, Place &place, Offset to, bool &found) {
  while (place.offset < to) {
    const std::size_t want = static_cast<std::size_t>(
        std::min<long long>(to.bytes - place.offset.bytes, sizeof scratch));
    if (input.read_back(place.offset.bytes, scratch, want) != static_cast<long>(want))
      return false;
    const std::size_t blanks = blanks_and_line_ends(scratch, want);
    step_over(place, scratch, blanks);
    if (blanks < want) {
      found = true;
      return true;
    }
  }
  return true;
}

// Places at several offsets, found in one pass over the input, so that a
// report reads it again once however many places it shows.
class Places {
public:
  static constexpr int kMost = 6;
  // Where place(index) will be; offsets in any order.
  int add(Offset offset) {
    offsets_[count_] = offset;
    return count_++;
  }
  // The first item's at or after from, past blanks and line ends, which
  // must lie at or before the largest offset added.
  int add_first_item(Offset from) {
    first_item_[count_] = true;
    return add(from);
  }
  // The place of a value's line in reach, the first byte shown, and the
  // value's: place(index) and place(index + 1).
  int add_shown_line(Offset offset) {
    const int first = add(Offset{std::max<long long>(0, offset.bytes - kShownBefore)});
    add(offset);
    return first;
  }
  // False when the input cannot be read again so far.
  bool find(const InputStream &input) {
    int order[kMost];
    for (int i = 0; i < count_; ++i) {
      int j = i;
      for (; j > 0 && offsets_[order[j - 1]] > offsets_[i]; --j)
        order[j] = order[j - 1];
      order[j] = i;
    }
    Place place;
    int seeking = -1; // a first item not yet found
    for (int i = 0; i < count_; ++i) {
      const int target = order[i];
      if (seeking >= 0) {
        bool found = false;
        if (!advance_to_item(input, place, offsets_[target], found))
          return false;
        if (found) {
          places_[seeking] = place;
          seeking = -1;
        }
      }
      if (!advance(input, place, offsets_[target]))
        return false;
      places_[target] = place;
      if (first_item_[target])
        seeking = target;
    }
    return true;
  }
  const Place &place(int index) const { return places_[index]; }

private:
  Offset offsets_[kMost];
  bool first_item_[kMost] = {};
  Place places_[kMost];
  int count_ = 0;
};

// The line under the value at place(first + 1), shown from place(first).
// False when the input cannot be read again.
bool read_shown_line(const InputStream &input, const Places &places, int first, CaretLine &shown) {
  const Place &at = places.place(first + 1);
  Place from = places.place(first);
  if (at.line_start >= from.offset)
    from = Place{at.line_start, at.line, Column{}, at.line_start};
  return read_caret_line(input, from, at.offset, shown);
}

// Where the byte at offset is, and the line under it. False when the input
// cannot be read again that far.
bool locate(const InputStream &input, Offset offset, Place &at, CaretLine &shown) {
  Places places;
  const int first = places.add_shown_line(offset);
  if (!places.find(input) || !read_shown_line(input, places, first, shown))
    return false;
  at = places.place(first + 1);
  return true;
}

// The value's text in quotes and what is wrong with it.
void add_value(ReportText &report, const ValueText *text, ListError error) {
  const char *what_is_wrong = words::reader_error(error).what_is_wrong;
  if (text == nullptr) {
    report.add(words::kTheValue);
    report.add(what_is_wrong);
    report.add(words::kNotReadAgain);
    return;
  }
  report.add("\"");
  add_shown(report, text->shown());
  report.add(text->length > kValueShown ? "...\" " : "\" ");
  report.add(what_is_wrong);
  report.add("\n");
}

// The first READ that took values from more than one line: where in an
// input of one READ a line a value went missing. Each READ before it took
// one line that holds more than blanks, or two where a slash on a later
// line ended it, which gives its number. Its caret line is left out where
// it would repeat the fault's, at shown_at.
struct SpannedPlaces {
  int first_item;
  int later_shown; // add_shown_line's
};

SpannedPlaces add_spanned_places(Places &places, const SpannedRead &spanned) {
  const int first_item = places.add_first_item(Offset{spanned.read_start});
  return {first_item, places.add_shown_line(Offset{spanned.later_value})};
}

void add_spanned_read(ReportText &report, const InputFault &fault, const Places *places,
                      SpannedPlaces at, Offset shown_at) {
  const SpannedRead &spanned = *fault.spanned_read;
  const InputStream &input = *fault.input;
  const Offset later{spanned.later_value};
  Place first_item;
  Place at_later;
  CaretLine shown;
  const bool placed = places != nullptr && read_shown_line(input, *places, at.later_shown, shown);
  if (placed) {
    first_item = places->place(at.first_item);
    at_later = places->place(at.later_shown + 1);
  }
  report.add_name(fault.file_name);
  if (!placed) {
    report.add(": ");
    report.add(words::kNote);
    report.add(words::kSpannedUnplaced);
    return;
  }
  add_line_and_column(report, at_later);
  report.add(": ");
  report.add(words::kNote);
  report.add(words::kRead);
  report.add(first_item.lines_with_values - spanned.ended_by_a_later_slash + 1);
  report.add(words::kSpannedFirst);
  report.add(first_item.line);
  report.add(words::kSpannedLater);
  report.add(at_later.line);
  report.add("\n");
  if (later != shown_at)
    add_caret_line(report, shown);
  report.add(words::kHelp);
  report.add(words::kSpannedHelp);
  report.add(first_item.line);
  report.add("\n");
}

// "FILE:LINE:COLUMN: read R, item K: "TEXT" is not a number", then the
// line and a caret under the value.
void add_value_fault(ReportText &report, const InputFault &fault) {
  const InputStream &input = *fault.input;
  const long long value = fault.value_start;
  Places places;
  const int value_shown = value >= 0 ? places.add_shown_line(Offset{value}) : -1;
  const SpannedPlaces spanned = fault.spanned_read != nullptr
                                    ? add_spanned_places(places, *fault.spanned_read)
                                    : SpannedPlaces{};
  const bool found = places.find(input);
  Place at_value;
  CaretLine shown;
  const bool placed =
      found && value_shown >= 0 && read_shown_line(input, places, value_shown, shown);
  if (placed)
    at_value = places.place(value_shown + 1);

  report.add_name(fault.file_name);
  if (placed)
    add_line_and_column(report, at_value);
  report.add(": ");
  add_severity(report, fault);
  add_read_and_item(report, fault);
  ValueText text;
  const bool read = read_value(input, value, text);
  add_value(report, read ? &text : nullptr, fault.error);
  if (placed)
    add_caret_line(report, shown);
  if (fault.changed)
    add_cause(report, words::InputCause::ChangedWhileRead);
  if (read) {
    FailedValue failed;
    failed.value = std::string_view(text.bytes, std::min(text.length, sizeof text.bytes));
    failed.line = placed ? std::string_view(shown.bytes, shown.length) : failed.value;
    failed.value_in_line = placed ? shown.caret_byte : 0;
    failed.line_from_start = placed && !shown.cut_before;
    failed.line_to_end = placed && !shown.cut_after;
    failed.offset = value;
    failed.lines_before = placed ? at_value.lines_with_values : -1;
    add_value_causes(report, failed);
  }
  if (fault.spanned_read != nullptr)
    add_spanned_read(report, fault, found ? &places : nullptr, spanned, Offset{value});
}

// "FILE:L: note: read R took K items from line L, and the input ends
// before its item K+1", the line with a caret after its end, and the
// help. Where no READ took values from more than one line, this READ's
// values are all on the line of its first.
void add_short_line(ReportText &report, const InputFault &fault, const Place &first_item,
                    std::uint32_t taken) {
  const InputStream &input = *fault.input;
  // Shown from its line's start where that is in reach, without reading the
  // input again from its start.
  const Place line_start{first_item.line_start, first_item.line, Column{}, first_item.line_start};
  const bool in_reach = first_item.offset.bytes - first_item.line_start.bytes <= kShownBefore;
  Place at_item;
  CaretLine shown;
  if (!(in_reach ? read_caret_line(input, line_start, first_item.offset, shown)
                 : locate(input, first_item.offset, at_item, shown)))
    return;
  shown.caret.value = static_cast<long long>(shown.text.length());
  report.add_name(fault.file_name);
  report.add(":");
  report.add(first_item.line);
  report.add(": ");
  report.add(words::kNote);
  report.add(words::kRead);
  report.add(fault.read_number);
  report.add(words::kTook);
  report.add(static_cast<long long>(taken));
  report.add(taken == 1 ? words::kOneItem : words::kItems);
  report.add(words::kTookFromLine);
  report.add(first_item.line);
  report.add(words::kEndsBeforeItem);
  report.add(static_cast<long long>(taken) + 1);
  report.add("\n");
  add_caret_line(report, shown);
  report.add(words::kHelp);
  report.add(words::kGiveLine);
  report.add(first_item.line);
  report.add(words::kTheValueItLacks);
  report.add("\n");
}

// "FILE:LINE: read R met the end of the input after K items", at the
// input's last line, and where the READ began when that was earlier.
void add_end_fault(ReportText &report, const InputFault &fault) {
  const InputStream &input = *fault.input;
  const Offset end{input.position()};
  const Offset start = std::min(Offset{input.record_start()}, end);
  Places places;
  const int start_index = places.add(start);
  const int end_index = places.add(end);
  // The READ's first item, where it took any.
  const int first_item_index = places.add_first_item(start);
  const SpannedPlaces spanned = fault.spanned_read != nullptr
                                    ? add_spanned_places(places, *fault.spanned_read)
                                    : SpannedPlaces{};
  const bool placed = places.find(input);
  const Place at_start = places.place(start_index);
  const Place at_end = places.place(end_index);
  // An input that ends with a line end ends on that line.
  const long long last_line = at_end.last == '\n' ? at_end.line - 1 : at_end.line;
  const std::uint32_t taken =
      fault.step == ReadStep::ListIn ? fault.item_number - 1 : fault.item_number;

  report.add_name(fault.file_name);
  if (placed) {
    report.add(":");
    report.add(last_line);
  }
  report.add(": ");
  add_severity(report, fault);
  report.add(words::kRead);
  report.add(fault.read_number);
  report.add(fault.error == ListError::EndOfFile ? words::kMetTheEnd : words::kReadNoFurther);
  report.add(static_cast<long long>(taken));
  report.add(taken == 1 ? words::kOneItem : words::kItems);
  // Where it began shows a value that an earlier READ pulled in from a
  // later line. A failed read stops short of the input's end, so that
  // there neither the file nor the READ's start is said to be at the end.
  const bool at_end_of_input = fault.error == ListError::EndOfFile;
  if (placed && end == Offset{}) {
    report.add(at_end_of_input ? words::kInputEmpty : words::kNoByteRead);
  } else if (placed && start == end) {
    report.add(at_end_of_input ? words::kBeganAtTheEnd : words::kBeganAfterLine);
    report.add(last_line);
  } else if (placed && at_start.line < last_line) {
    report.add(words::kBeganOnLine);
    report.add(at_start.line);
  }
  report.add("\n");
  if (fault.changed)
    add_cause(report, words::InputCause::ChangedWhileRead);
  // The whole input was read: it holds no LF.
  const bool lines_end_in_cr_alone =
      placed && at_end_of_input && at_end.line == 1 && at_end.after_carriage_return;
  if (lines_end_in_cr_alone)
    add_cause(report, words::InputCause::CarriageReturnsAlone);
  // On Windows a Ctrl+Z may end the input well before the file's end.
  const bool ended_at_ctrl_z = placed && at_end_of_input && input.ended_at_ctrl_z();
  if (ended_at_ctrl_z) {
    report.add_name(fault.file_name);
    add_line_and_column(report, at_end);
    report.add(": ");
    add_note_and_help(report, words::kEndedAtCtrlZ, words::kEndedAtCtrlZHelp);
  }
  const bool read_by_lines =
      at_end_of_input && !fault.any_spanned_read && !lines_end_in_cr_alone && !ended_at_ctrl_z;
  if (fault.spanned_read != nullptr) {
    add_spanned_read(report, fault, placed ? &places : nullptr, spanned, Offset{-1});
  } else if (read_by_lines && taken == 0 && fault.read_number > 1) {
    // The input ended between READs that took a line each: a count too
    // large, not a value missing on the way, is what to look at.
    add_note_and_help(report, words::kNoneSpanned, words::kNoneSpannedHelp);
  } else if (read_by_lines && taken > 0 && placed) {
    add_short_line(report, fault, places.place(first_item_index), taken);
  }
}

void add_fault_lines(ReportText &report, const void *subject) {
  const InputFault &fault = *static_cast<const InputFault *>(subject);
  if (fault.error == ListError::EndOfFile || fault.error == ListError::ReadFailed)
    add_end_fault(report, fault);
  else
    add_value_fault(report, fault);
  // The checker finds what went wrong before the fault too, silently; it
  // cannot read what the system fails to.
  if (fault.severity == nullptr && fault.error != ListError::ReadFailed) {
    report.add(words::kHelp);
    report.add(words::kRunTheChecker);
  }
}
} // namespace

ReportDetail fault_location_detail(const InputFault &fault) { return {add_fault_lines, &fault}; }

long long add_located(ReportText &report, const InputStream &input, const char *file_name,
                      long long offset, std::string_view message) {
  Place at;
  CaretLine shown;
  const bool placed = offset >= 0 && locate(input, Offset{offset}, at, shown);
  report.add_name(file_name);
  if (placed)
    add_line_and_column(report, at);
  report.add(": ");
  report.add(message.data(), message.size());
  report.add("\n");
  if (!placed)
    return 0;
  add_caret_line(report, shown);
  return at.line;
}

void add_shown(ReportText &report, std::string_view bytes) {
  add_shown(report, bytes.data(), bytes.size(), Quoted::Value);
}

bool read_value(const InputStream &input, long long offset, ValueText &text) {
  text.length = 0;
  const long got = offset < 0 ? -1 : input.read_back(offset, text.bytes, sizeof text.bytes);
  if (got <= 0)
    return false;
  while (text.length < static_cast<std::size_t>(got) && !is_separator(text.bytes[text.length]))
    ++text.length;
  return true;
}

long long LineFinder::line_of(long long offset) {
  Place place;
  place.offset = Offset{offset_};
  place.line = line_;
  if (offset < offset_ || !advance(input_, place, Offset{offset}))
    return 0;
  offset_ = place.offset.bytes;
  line_ = place.line;
  return line_;
}

} // namespace rt
