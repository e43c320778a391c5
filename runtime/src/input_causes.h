// What editors and spreadsheets put in a file that a READ then fails on,
// judged from its bytes alone, as the report's note and help lines: only
// what the bytes show.
#ifndef RUNTIME_INPUT_CAUSES_H
#define RUNTIME_INPUT_CAUSES_H

#include <string_view>

#include "fatal.h"
#include "report_words.h"

namespace rt {

// "note: NOTE" and "help: HELP", a line each.
void add_note_and_help(ReportText &report, const char *note, const char *help);
void add_cause(ReportText &report, words::InputCause cause);

// The causes that a failed value's first bytes show, in the order of
// InputCause: value is its offset in the input, line its line (0 where it
// is not known).
void add_value_causes(ReportText &report, std::string_view bytes, long long value, long long line);

} // namespace rt

#endif
