// The one way the run-time ends a process on a failed I/O operation.
#ifndef RUNTIME_FATAL_H
#define RUNTIME_FATAL_H

#include <cstddef>

namespace rt {

// What the report says about the run-time's state.
struct ReportState {
  int unit = -1;               // unit in use, -1 before the first statement
  bool transfer_begun = false; // any READ or WRITE so far
  bool reading = false;        // kind of the last transfer
};
ReportState &report_state();

// What the report and the closing need of the unit table, which lies above
// this layer: start-up hands them over.
struct UnitTable {
  // False for a number outside the table; else sets name, null when the
  // unit has none.
  bool (*describe)(int unit, const char **name) = nullptr;
  // Closes every file the run-time opened; returns the first close error.
  int (*close_all)() = nullptr;
};
void set_unit_table(UnitTable table);

// Writes "context: reason" and the state on standard error, closes every
// open file and aborts. A failure while closing aborts at once.
[[noreturn]] void fatal(const char *context, const char *reason);
[[noreturn]] void fatal_system(const char *context, int error);
// fatal_system for a failed write. A take_back_error other than 0 says why
// the part of a record that went out could not be taken back: a second
// line, "take back: REASON".
[[noreturn]] void fatal_write(const char *context, int error, int take_back_error);

// Runs, after the report and the closing, in place of abort; it must not
// return (a test may longjmp or throw out of it). Null restores abort.
using CrashHandler = void (*)(const char *report, std::size_t length);
void set_crash_handler(CrashHandler handler);

} // namespace rt

#endif
