// Where in its input a READ failed, in the form editors jump to: found at
// the failure, from the input read again, so that reading counts nothing.
#ifndef RUNTIME_INPUT_FAULT_H
#define RUNTIME_INPUT_FAULT_H

#include <cstdint>

#include "fatal.h"
#include "input_stream.h"
#include "list_input.h"
#include "list_tokenizer.h"

namespace rt {

struct InputFault {
  const InputStream *input;
  const char *file_name; // by its full path
  ListError error;
  long long read_number;     // READs begun on the unit; the first is 1
  std::uint32_t item_number; // items of the READ begun, the failed one included
  ReadStep step;
  long long value_start; // of the value that failed; -1 when none did
  bool changed;          // the file is not what was read: only the window is shown
  // The first READ on the input that took values from more than one line;
  // null where none did.
  const SpannedRead *spanned_read;
  bool any_spanned_read; // on any input
};

// The report's lines for fault, which must outlive the report.
ReportDetail input_fault_detail(const InputFault &fault);

} // namespace rt

#endif
