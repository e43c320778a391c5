// What editors and spreadsheets put in a file that a READ then fails on,
// judged from its bytes alone, as the report's note and help lines: only
// what the bytes show.
#ifndef RUNTIME_VALUE_CAUSES_H
#define RUNTIME_VALUE_CAUSES_H

#include <cstddef>
#include <string_view>

#include "fatal/fatal.h"
#include "words/report_words.h"

namespace rt {

// "note: NOTE" and "help: HELP", a line each; "help: HELP" alone.
void add_note_and_help(ReportText &report, std::string_view note, const char *help);
void add_help(ReportText &report, const char *help);
void add_cause(ReportText &report, words::InputCause cause);

// A value that a READ failed on and the bytes of its line around it, as
// far as they were read again.
struct FailedValue {
  std::string_view value; // its first bytes, up to its separator
  // Without the line end; the value alone where the line is not known.
  std::string_view line;
  std::size_t value_in_line = 0; // where value begins in line
  bool line_from_start = false;  // line holds its line's first byte
  bool line_to_end = false;      // and its last
  long long offset = 0;          // of the value in the input
  // Lines before the value's own that hold more than blanks; -1 where not
  // known.
  long long lines_before = -1;
};

// The causes that a failed value and its line show, in the order of
// InputCause.
void add_value_causes(ReportText &report, const FailedValue &failed);

} // namespace rt

#endif
