/*
 * Matches a failed value's first bytes against fixed byte patterns and adds a note and a help line
 * for each cause that fits. The tests are independent, so one value can get several causes, except
 * that at most one of the UTF-16 causes is given.
 */
#include "input_causes.h"

namespace rt {

namespace {
// Setting bit 0x20 folds upper case onto lower: 'A' 0x41 becomes 0x61, while '[' 0x5B becomes
// 0x7B, just past 'z'.
bool is_ascii_letter(char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
// NUL does not count as ASCII here, so a run of NULs alone is no sign of UTF-16.
bool is_ascii(char c) { return c > 0 && static_cast<unsigned char>(c) < 0x80; }
} // namespace

void add_cause(ReportText &report, words::InputCause cause) {
  const words::CauseWords &cause_words = words::cause(cause);
  add_note_and_help(report, cause_words.note, cause_words.help);
}

void add_value_causes(ReportText &report, std::string_view bytes, long long value, long long line) {
  using words::InputCause;
  // Not starts_with(), whose substr() would pull the C++ library's
  // out_of_range into a build without inlining.
  auto begins_with = [&](std::string_view mark) {
    return bytes.size() >= mark.size() && std::string_view(bytes.data(), mark.size()) == mark;
  };
  auto begins_input_with = [&](std::string_view mark) { return value == 0 && begins_with(mark); };
  auto holds = [&](std::string_view part) { return bytes.find(part) != std::string_view::npos; };
  // UTF-16 stores an ASCII character as its byte and a NUL, in either order: "1" is 31 00 or 00
  // 31.
  bool nul_beside_ascii = false;
  for (std::size_t i = 0; i < bytes.size(); ++i)
    nul_beside_ascii = nul_beside_ascii ||
                       (bytes[i] == '\0' && ((i > 0 && is_ascii(bytes[i - 1])) ||
                                             (i + 1 < bytes.size() && is_ascii(bytes[i + 1]))));
  const bool utf8_mark = begins_input_with("\xEF\xBB\xBF");
  if (utf8_mark)
    add_cause(report, InputCause::Utf8ByteOrderMark);
  // The marks are tested first, since text after one has NULs beside ASCII as well.
  if (begins_input_with("\xFF\xFE"))
    add_cause(report, InputCause::Utf16LittleEndianMark);
  else if (begins_input_with("\xFE\xFF"))
    add_cause(report, InputCause::Utf16BigEndianMark);
  else if (nul_beside_ascii)
    add_cause(report, InputCause::Utf16Nul);
  if (holds(";"))
    add_cause(report, InputCause::Semicolon);
  if (begins_with("\""))
    add_cause(report, InputCause::Quotes);
  // A header row may follow a byte order mark.
  const std::size_t first = utf8_mark ? 3 : 0;
  // After a UTF-8 mark the letter is looked for at bytes[3]. An unknown line, 0, never matches.
  if (line == 1 && bytes.size() > first && is_ascii_letter(bytes[first]))
    add_cause(report, InputCause::HeaderRow);
  if (holds("\xC2\xA0"))
    add_cause(report, InputCause::NoBreakSpace);
  if (holds("\xE2\x88\x92"))
    add_cause(report, InputCause::UnicodeMinus);
}

void add_note_and_help(ReportText &report, const char *note, const char *help) {
  report.add(words::kNote);
  report.add(note);
  report.add("\n");
  report.add(words::kHelp);
  report.add(help);
  report.add("\n");
}

} // namespace rt
