#include "report/value_causes.h"

#include "text/list_bytes.h"

namespace rt {

namespace {
bool is_ascii_letter(char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
bool is_ascii(char c) { return c > 0 && static_cast<unsigned char>(c) < 0x80; }
using list_bytes::is_digit;

// Not substr(), whose range check would pull the C++ library's
// out_of_range into a build without inlining.
std::string_view part(std::string_view text, std::size_t from, std::size_t to) {
  return {text.data() + from, to - from};
}
bool begins_with(std::string_view text, std::string_view mark) {
  return text.size() >= mark.size() && part(text, 0, mark.size()) == mark;
}

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// A line's cells as a header row has them: words, each beginning with a
// letter in quotes or not, and empty cells.
enum class Cell { Empty, Word, Other };
Cell kind_of(std::string_view cell) {
  if (begins_with(cell, "\""))
    cell = part(cell, 1, cell.size());
  if (cell.empty() || cell[0] == '"')
    return Cell::Empty;
  return is_ascii_letter(cell[0]) ? Cell::Word : Cell::Other;
}

// Commas, semicolons and tabs end a cell, so that two of them hold an
// empty one between; blanks too, but a run of them is one end.
bool ends_a_cell(char c) { return c == ',' || c == ';' || c == '\t' || c == ' '; }

enum class Header { None, Plain, OverIndex };
// Words where numbers are due and nothing else, two at least (a name for
// each of a pair's columns, where a lone word is as likely a typo), with an
// empty first cell where a column of row numbers has no name.
Header header_shape(std::string_view line) {
  int words = 0;
  bool other = false;
  bool first_empty = false;
  for (std::size_t i = 0, cells = 0; i < line.size(); ++cells) {
    while (i < line.size() && line[i] == ' ')
      ++i;
    if (i == line.size())
      break;
    const std::size_t start = i;
    if (line[i] == '"') {
      const std::size_t close = line.find('"', i + 1);
      i = close == std::string_view::npos ? line.size() : close + 1;
    }
    while (i < line.size() && !ends_a_cell(line[i]))
      ++i;
    const Cell kind = kind_of(part(line, start, i));
    first_empty = cells == 0 ? kind == Cell::Empty : first_empty;
    words += kind == Cell::Word ? 1 : 0;
    other = other || kind == Cell::Other;
    if (i < line.size() && line[i] != ' ')
      ++i;
  }
  if (words < 2 || other)
    return Header::None;
  return first_empty ? Header::OverIndex : Header::Plain;
}

// A number in the quotes that open quoted, as a spreadsheet quotes one
// that holds a comma where commas separate its cells: which comma it is.
// Points, blanks, apostrophes and bytes beyond ASCII (no-break spaces)
// group digits or mark decimals too.
words::InputCause comma_in_quotes(std::string_view quoted) {
  using words::InputCause;
  quoted = part(quoted, 1, quoted.size());
  const std::size_t close = quoted.find('"');
  if (close != std::string_view::npos)
    quoted = part(quoted, 0, close);
  std::size_t i = quoted.size() > 0 && (quoted[0] == '-' || quoted[0] == '+') ? 1 : 0;
  if (i == quoted.size() || !is_digit(quoted[i]))
    return InputCause::Quotes;
  std::size_t commas = 0;
  std::size_t last_comma = 0;
  bool mark_before_comma = false;
  bool point_after_comma = false;
  bool other_after_comma = false;
  for (; i < quoted.size(); ++i) {
    const char c = quoted[i];
    if (is_digit(c))
      continue;
    const bool is_mark = c == '.' || c == ' ' || c == '\'' || !is_ascii(c);
    if (c == ',') {
      mark_before_comma = mark_before_comma || point_after_comma || other_after_comma;
      point_after_comma = other_after_comma = false;
      ++commas;
      last_comma = i;
    } else if (!is_mark) {
      return InputCause::Quotes;
    } else if (commas == 0) {
      mark_before_comma = true;
    } else {
      (c == '.' ? point_after_comma : other_after_comma) = true;
    }
  }
  if (commas == 0)
    return InputCause::Quotes;
  if (point_after_comma)
    return InputCause::QuotedThousands; // 1,500.25
  if (other_after_comma)
    return InputCause::QuotedCommaBeforeThreeDigits;
  if (quoted.size() - last_comma - 1 != 3 || mark_before_comma)
    return InputCause::QuotedDecimalComma; // 2,5 or 1.500,000
  return commas > 1 ? InputCause::QuotedThousands : InputCause::QuotedCommaBeforeThreeDigits;
}

// A line's first cell in quotes before a number that is not, as R writes a
// row's name: from opens the first cell.
bool opens_a_named_row(std::string_view line, std::size_t from) {
  for (std::size_t i = 0; i < from; ++i)
    if (line[i] != ' ')
      return false;
  const std::size_t close = line.find('"', from + 1);
  if (close == std::string_view::npos)
    return false;
  std::size_t i = close + 1;
  if (i == line.size() || !ends_a_cell(line[i]))
    return false;
  while (i < line.size() && ends_a_cell(line[i]))
    ++i;
  return i < line.size() && kind_of(part(line, i, line.size())) == Cell::Other && line[i] != '"';
}

// A value as a real item reads it: digits with a point or not, and an
// exponent part.
bool is_number(std::string_view value) {
  using list_bytes::is_exponent_letter;
  using list_bytes::is_sign;
  std::size_t i = value.size() > 0 && is_sign(value[0]) ? 1 : 0;
  std::size_t digits = 0;
  for (; i < value.size() && is_digit(value[i]); ++i)
    ++digits;
  if (i < value.size() && value[i] == '.')
    for (++i; i < value.size() && is_digit(value[i]); ++i)
      ++digits;
  if (digits == 0)
    return false;
  if (i == value.size())
    return true;
  if (!is_exponent_letter(value[i]))
    return false;
  i += i + 1 < value.size() && is_sign(value[i + 1]) ? 2 : 1;
  if (i == value.size())
    return false;
  for (; i < value.size(); ++i)
    if (!is_digit(value[i]))
      return false;
  return true;
}

// Three values, the first an unsigned integer and the second the failed
// one, a number: a row number before a pair's values, as pandas writes its
// index and R its row names without quotes. Empty cells and slashes make
// the line's values unsure, so they show no such thing.
bool opens_with_a_row_number(std::string_view line, std::size_t value_at) {
  using list_bytes::is_blank;
  using list_bytes::is_separator;
  std::string_view values[3];
  std::size_t count = 0;
  std::size_t second_at = 0;
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && is_blank(line[i]))
      ++i;
    if (i == line.size())
      break;
    if (count == 3 || line[i] == ',' || line[i] == '/')
      return false;
    const std::size_t start = i;
    while (i < line.size() && !is_separator(line[i]))
      ++i;
    second_at = count == 1 ? start : second_at;
    values[count++] = part(line, start, i);
    while (i < line.size() && is_blank(line[i]))
      ++i;
    if (i < line.size() && line[i] == ',')
      ++i;
  }
  if (count != 3 || second_at != value_at || !is_number(values[1]))
    return false;
  for (char c : values[0])
    if (!is_digit(c))
      return false;
  return true;
}
} // namespace

void add_cause(ReportText &report, words::InputCause cause) {
  const words::CauseWords &cause_words = words::cause(cause);
  add_note_and_help(report, cause_words.note, cause_words.help);
}

void add_value_causes(ReportText &report, const FailedValue &failed) {
  using words::InputCause;
  const std::string_view bytes = failed.value;
  auto begins_input_with = [&](std::string_view mark) {
    return failed.offset == 0 && begins_with(bytes, mark);
  };
  auto holds = [&](std::string_view text) { return bytes.find(text) != std::string_view::npos; };
  bool nul_beside_ascii = false;
  bool lone_a0 = false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    nul_beside_ascii = nul_beside_ascii ||
                       (bytes[i] == '\0' && ((i > 0 && is_ascii(bytes[i - 1])) ||
                                             (i + 1 < bytes.size() && is_ascii(bytes[i + 1]))));
    // Not the last byte of a character of UTF-8.
    lone_a0 = lone_a0 || (bytes[i] == '\xA0' && (i == 0 || is_ascii(bytes[i - 1])));
  }

  std::string_view line = failed.line;
  const bool line_at_input_start =
      failed.line_from_start && failed.offset == static_cast<long long>(failed.value_in_line);
  if (line_at_input_start && begins_with(line, kUtf8Mark))
    line = part(line, kUtf8Mark.size(), line.size());
  // Only a whole line shows whether it holds words alone, and a header row
  // heads the input or follows a count written before it.
  const bool may_head =
      failed.line_from_start && failed.lines_before >= 0 && failed.lines_before <= 1;
  const Header header = may_head ? header_shape(line) : Header::None;
  if (header != Header::None)
    add_cause(report,
              header == Header::OverIndex ? InputCause::HeaderRowOverIndex : InputCause::HeaderRow);
  if (begins_input_with(kUtf8Mark))
    add_cause(report, InputCause::Utf8ByteOrderMark);
  if (begins_input_with("\xFF\xFE"))
    add_cause(report, InputCause::Utf16LittleEndianMark);
  else if (begins_input_with("\xFE\xFF"))
    add_cause(report, InputCause::Utf16BigEndianMark);
  else if (nul_beside_ascii)
    add_cause(report, InputCause::Utf16Nul);
  if (holds(";"))
    add_cause(report, InputCause::Semicolon);
  // A header's quotes are its names'.
  if (begins_with(bytes, "\"") && header == Header::None) {
    InputCause quoted =
        comma_in_quotes(part(failed.line, failed.value_in_line, failed.line.size()));
    if (quoted == InputCause::Quotes && failed.line_from_start &&
        opens_a_named_row(failed.line, failed.value_in_line))
      quoted = InputCause::QuotedRowName;
    add_cause(report, quoted);
  }
  if (failed.line_from_start && failed.line_to_end &&
      opens_with_a_row_number(line, failed.value_in_line - (failed.line.size() - line.size())))
    add_cause(report, InputCause::RowNumber);
  if (holds("\xC2\xA0"))
    add_cause(report, InputCause::NoBreakSpace);
  if (lone_a0)
    add_cause(report, InputCause::NoBreakSpaceByte);
  if (holds("\xE2\x88\x92"))
    add_cause(report, InputCause::UnicodeMinus);
  if (holds("\x1A"))
    add_cause(report, InputCause::CtrlZ);
}

void add_note_and_help(ReportText &report, std::string_view note, const char *help) {
  report.add(words::kNote);
  report.add(note.data(), note.size());
  report.add("\n");
  add_help(report, help);
}

void add_help(ReportText &report, const char *help) {
  report.add(words::kHelp);
  report.add(help);
  report.add("\n");
}

} // namespace rt
