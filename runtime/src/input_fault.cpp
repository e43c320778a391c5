#include "input_fault.h"

#include <algorithm>
#include <cstddef>

#include "list_bytes.h"

namespace rt {

namespace {
constexpr int kTabStop = 8;
// Bytes of the line shown before the value, and of the line and the value
// after the value's first byte; longer ones are cut.
constexpr long long kShownBefore = 40;
constexpr long long kShownAfter = 40;
constexpr long long kValueShown = 40;

// Static: the fatal path allocates nothing, and a report is written once.
char scratch[8192];

using list_bytes::is_separator;

// A place in the input: its 1-based line, and the columns before it on
// that line.
struct Place {
  long long line = 1;
  long long column = 0;
  long long line_start = 0; // offset
  char last = '\0';         // the byte before it
};

void step(Place &place, char c, long long offset) {
  if (c == '\n') {
    ++place.line;
    place.column = 0;
    place.line_start = offset + 1;
  } else if (c == '\t') {
    place.column = (place.column / kTabStop + 1) * kTabStop;
  } else {
    ++place.column;
  }
  place.last = c;
}

// Moves place, which is at offset from, on to offset to. False when the
// input cannot be read again that far.
bool advance(const InputStream &input, Place &place, long long from, long long to) {
  while (from < to) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<long long>(to - from, sizeof scratch));
    const long got = input.read_back(from, scratch, want);
    if (got != static_cast<long>(want))
      return false;
    for (long i = 0; i < got; ++i)
      step(place, scratch[i], from + i);
    from += got;
  }
  return true;
}

// The first byte of the value that ends at or just before offset: back over
// the separator that ended it and those after it, then over its bytes. -1
// when the input cannot be read again. Short steps, shorter still where a
// step reaches back beyond a pipe's buffer, so that what it holds is enough.
long long value_start(const InputStream &input, long long offset) {
  char back[64];
  bool in_value = false;
  while (offset > 0) {
    auto want = static_cast<std::size_t>(std::min<long long>(offset, sizeof back));
    long got;
    while ((got = input.read_back(offset - static_cast<long long>(want), back, want)) < 0 &&
           want > 1)
      want /= 2;
    if (got != static_cast<long>(want))
      return -1;
    const long long from = offset - static_cast<long long>(want);
    for (std::size_t i = want; i > 0; --i) {
      const bool separator = is_separator(back[i - 1]);
      if (separator && in_value)
        return from + static_cast<long long>(i);
      in_value = in_value || !separator;
    }
    offset = from;
  }
  return in_value ? 0 : -1;
}

// Bytes outside printable ASCII as \xHH, so that a byte order mark or a
// no-break space shows; a backslash and a quote too, so that none of the
// text can pass for an escape or end the quotes. A tab, with tab_column,
// as blanks to the next tab stop, so that a caret below lines up.
void add_shown(ReportText &report, const char *bytes, std::size_t length,
               long long *tab_column = nullptr) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (std::size_t i = 0; i < length; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c == '\t' && tab_column != nullptr) {
      const long long next = (*tab_column / kTabStop + 1) * kTabStop;
      for (; *tab_column < next; ++*tab_column)
        report.add_char(' ');
      continue;
    }
    if (tab_column != nullptr)
      ++*tab_column;
    if (c >= 0x20 && c < 0x7f && c != '\\' && c != '"') {
      report.add_char(static_cast<char>(c));
    } else {
      const char escape[] = {'\\', 'x', kHex[c >> 4], kHex[c & 0xf]};
      report.add(escape, sizeof escape);
    }
  }
}

// What is wrong with a value, after its text.
const char *what_is_wrong(ListError error) {
  switch (error) {
  case ListError::InvalidNumber:
    return "is not a number";
  case ListError::ExponentField:
    return "has an exponent part without digits or beyond 99999999";
  case ListError::BadRepetitionCount:
    return "has a bad repeat factor: it must be an unsigned integer of 1 or more";
  case ListError::InvalidInteger:
    return "is not an integer: it has a decimal point or an exponent letter";
  case ListError::IntegerOutOfRange:
    return "is outside the 32-bit integer range";
  case ListError::None:
  case ListError::EndOfFile:
  case ListError::ReadFailed:
    break;
  }
  return "is wrong";
}

void add_read_and_item(ReportText &report, const InputFault &fault) {
  report.add("read ");
  report.add(fault.read_number);
  report.add(", item ");
  report.add(static_cast<long long>(fault.item_number));
  report.add(": ");
}

// " 3 | 2 x" and a caret under the value's first byte. The line is shown
// from first, at column; "..." stands for what is cut off at either side.
void add_line_with_caret(ReportText &report, const InputStream &input, long long line,
                         long long first, long long column, bool cut_before, long long value) {
  char shown[kShownBefore + kShownAfter + 1];
  const long got = input.read_back(first, shown, sizeof shown);
  const auto before = static_cast<std::size_t>(value - first);
  if (got < static_cast<long>(before))
    return;
  // The line ends at its LF, or at a CR before it.
  auto length = static_cast<std::size_t>(got);
  for (std::size_t i = before; i < length; ++i) {
    if (shown[i] == '\n') {
      length = i > 0 && shown[i - 1] == '\r' ? i - 1 : i;
      break;
    }
  }
  const bool cut_after = length == sizeof shown;
  if (cut_after)
    --length;

  const std::size_t gutter_start = report.length();
  report.add(" ");
  report.add(line);
  const std::size_t gutter = report.length() - gutter_start;
  report.add(" | ");
  const std::size_t text_start = report.length();
  if (cut_before)
    report.add("...");
  add_shown(report, shown, before, &column);
  const std::size_t caret = report.length() - text_start;
  add_shown(report, shown + before, length - before, &column);
  if (cut_after)
    report.add("...");
  report.add("\n");
  for (std::size_t i = 0; i < gutter; ++i)
    report.add_char(' ');
  report.add(" | ");
  for (std::size_t i = 0; i < caret; ++i)
    report.add_char(' ');
  report.add("^\n");
}

// The value's text in quotes and what is wrong with it.
void add_value(ReportText &report, const InputStream &input, long long value, ListError error) {
  char text[kValueShown + 1];
  const long got = value < 0 ? -1 : input.read_back(value, text, sizeof text);
  if (got <= 0) {
    report.add("the value ");
    report.add(what_is_wrong(error));
    report.add(" (the input cannot be read again to show it)\n");
    return;
  }
  std::size_t length = 0;
  while (length < static_cast<std::size_t>(got) && !is_separator(text[length]))
    ++length;
  report.add("\"");
  add_shown(report, text, std::min<std::size_t>(length, kValueShown));
  report.add(length > kValueShown ? "...\" " : "\" ");
  report.add(what_is_wrong(error));
  report.add("\n");
}

// "FILE:LINE:COLUMN: read R, item K: "TEXT" is not a number", then the
// line and a caret under the value.
void add_value_fault(ReportText &report, const InputFault &fault) {
  const InputStream &input = *fault.input;
  const long long value = value_start(input, input.position());
  // The place of the value, and of the first byte of its line in reach.
  const long long reach = std::max<long long>(0, value - kShownBefore);
  Place at_reach;
  bool placed = value >= 0 && advance(input, at_reach, 0, reach);
  Place at_value = at_reach;
  placed = placed && advance(input, at_value, reach, value);

  report.add(fault.file_name);
  if (placed) {
    report.add(":");
    report.add(at_value.line);
    report.add(":");
    report.add(at_value.column + 1);
  }
  report.add(": ");
  add_read_and_item(report, fault);
  add_value(report, input, value, fault.error);
  if (!placed)
    return;
  if (at_value.line_start >= reach)
    add_line_with_caret(report, input, at_value.line, at_value.line_start, 0, false, value);
  else
    add_line_with_caret(report, input, at_value.line, reach, at_reach.column, true, value);
}

// "FILE:LINE: read R met the end of the input after K items", at the
// input's last line, and where the READ began when that was earlier.
void add_end_fault(ReportText &report, const InputFault &fault) {
  const InputStream &input = *fault.input;
  const long long end = input.position();
  const long long start = std::min(input.record_start(), end);
  Place at_start;
  bool placed = advance(input, at_start, 0, start);
  Place at_end = at_start;
  placed = placed && advance(input, at_end, start, end);
  // An input that ends with a line end ends on that line.
  const long long last_line = at_end.last == '\n' ? at_end.line - 1 : at_end.line;
  const std::uint32_t taken = fault.in_item ? fault.item_number - 1 : fault.item_number;

  report.add(fault.file_name);
  if (placed) {
    report.add(":");
    report.add(last_line);
  }
  report.add(": read ");
  report.add(fault.read_number);
  report.add(fault.error == ListError::EndOfFile ? " met the end of the input after "
                                                 : " could read no further after ");
  report.add(static_cast<long long>(taken));
  report.add(taken == 1 ? " item" : " items");
  // Where it began shows a value that an earlier READ pulled in from a
  // later line. A failed read stops short of the input's end, so that
  // there neither the file nor the READ's start is said to be at the end.
  const bool at_end_of_input = fault.error == ListError::EndOfFile;
  if (placed && end == 0) {
    report.add(at_end_of_input ? "; the input is empty" : "; no byte could be read");
  } else if (placed && start == end) {
    report.add(at_end_of_input ? "; it began at the end, after line " : "; it began after line ");
    report.add(last_line);
  } else if (placed && at_start.line < last_line) {
    report.add("; it began on line ");
    report.add(at_start.line);
  }
  report.add("\n");
}

void add_fault_lines(ReportText &report, const void *subject) {
  const InputFault &fault = *static_cast<const InputFault *>(subject);
  if (fault.error == ListError::EndOfFile || fault.error == ListError::ReadFailed)
    add_end_fault(report, fault);
  else
    add_value_fault(report, fault);
}
} // namespace

ReportDetail input_fault_detail(const InputFault &fault) { return {add_fault_lines, &fault}; }

} // namespace rt
