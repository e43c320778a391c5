/*
 * Keeps the fixed table of numbered units and carries each one from OPEN through its first READ to
 * CLOSE. open_unit closes whatever the number held, then fills its entry; close_unit empties it
 * again. Input needs one step more: ready_for_reading sets up the buffer before a unit takes
 * READs, while output is ready at once. Signal handlers walk the same table, so the order in which
 * connected and the descriptor change matters. Failures go to the fatal report through callbacks
 * that read the unit or the failed OPEN.
 */
#include "units.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "fatal.h"
#include "input_buffer.h"
#include "near_name.h"
#include "report_words.h"
#include "statement_state.h"
#include "system.h"

namespace rt {

namespace {
// Indexed by unit number. Code below recovers the index as &unit - units, so a Unit passed to it
// must be an element of this table, not a copy.
Unit units[kUnitCount];

// The version of each unit's file as its first READ found it, for the
// report; out of the units, which have no room for it.
struct FirstRead {
  sys::FileVersion version;
  bool known = false; // a regular file whose version the system gave
};
FirstRead first_reads[kUnitCount];

void connect_standard(int number, int fd, bool readable) {
  Unit &unit = units[number];
  unit.connected = true;
  unit.fd = fd;
  unit.readable = readable;
  unit.writable = !readable;
  // Input starts at Neither because its buffer does not exist yet. owns_descriptor stays false,
  // which keeps the standard descriptors from being closed or truncated here.
  unit.ready = readable ? Unit::Ready::Neither : Unit::Ready::Write;
}

// The null input_buffer this leaves makes the next ready_for_reading set up input anew and
// overwrite the unit's entry in first_reads.
void release(Unit &unit) {
  std::free(unit.name);
  std::free(unit.input_buffer);
  unit = Unit{};
}

// Static: the fatal path allocates nothing.
char full_path_text[4096];

struct FailedOpen {
  const char *name;
  OpenStatus status;
  bool exists;
  bool missing; // nothing at the name
};

const char *full_path_of(const char *name) {
  return sys::full_path(name, full_path_text, sizeof full_path_text) ? full_path_text : name;
}

void add_open_lines(ReportText &report, const void *subject) {
  const FailedOpen &open = *static_cast<const FailedOpen *>(subject);
  report.add_name(full_path_of(open.name));
  if (open.exists)
    report.add(words::kOutputInTheWay);
  else
    report.add(open.status == OpenStatus::Old ? words::kCannotRead : words::kCannotCreate);
  // Only a name that is not there gets a suggestion; a file that exists but cannot be opened does
  // not.
  if (open.status == OpenStatus::Old && open.missing)
    add_near_name_lines(report, open.name);
}

void add_records_lines(ReportText &report, const void *subject) {
  const Unit &unit = *static_cast<const Unit *>(subject);
  // Leaves out standard units, which have no name, and units opened for reading.
  if (unit.name == nullptr || !unit.writable)
    return;
  report.add_name(unit.name);
  report.add(": ");
  report.add(unit.records_written);
  report.add(unit.records_written == 1 ? words::kWholeRecord : words::kWholeRecords);
  report.add(words::kWrittenBefore);
}

// Fortran names are blank-padded to their declared length.
char *copy_name(const char *name, std::size_t length) {
  // "DATA  " with length 6 is cut to 4 and takes 5 bytes with its NUL; a name all of blanks
  // becomes an empty string.
  while (length > 0 && name[length - 1] == ' ')
    --length;
  char *copy = static_cast<char *>(std::malloc(length + 1));
  if (copy == nullptr)
    fatal_system(words::kOpen, ENOMEM);
  std::memcpy(copy, name, length);
  copy[length] = '\0';
  return copy;
}
} // namespace

const char *full_name(const Unit &unit) {
  return unit.name != nullptr ? full_path_of(unit.name) : nullptr;
}

// Holds the unit's address, not a copy: the unit must not be released before the report is
// written.
ReportDetail records_detail(const Unit &unit) { return {add_records_lines, &unit}; }

Unit *unit_at(int number) { return number >= 0 && number < kUnitCount ? &units[number] : nullptr; }

bool describe_unit(int number, const char **name) {
  const Unit *unit = unit_at(number);
  if (unit == nullptr)
    return false;
  *name = unit->name;
  return true;
}

void ready_for_reading(Unit &unit) {
  if (unit.input_buffer == nullptr) {
    // One byte more for the NUL after the bytes read.
    unit.input_buffer = static_cast<char *>(std::malloc(kInputBufferSize + 1));
    if (unit.input_buffer == nullptr)
      fatal_system(words::kReadStart, ENOMEM);
    unit.input.attach_descriptor(unit.fd, unit.input_buffer, kInputBufferSize);
    FirstRead &first = first_reads[&unit - units];
    first.known = sys::file_version(unit.fd, first.version);
  }
  unit.ready = Unit::Ready::Read;
}

bool input_changed(Unit &unit) {
  const FirstRead &first = first_reads[&unit - units];
  sys::FileVersion now;
  // A version never known counts as unchanged, but one known at first and unobtainable now counts
  // as changed.
  if (!first.known || (sys::file_version(unit.fd, now) && now == first.version))
    return false;
  unit.input.keep_to_window();
  return true;
}

void connect_standard_units() {
  connect_standard(0, sys::kStandardError, false);
  connect_standard(5, sys::kStandardInput, true);
  connect_standard(6, sys::kStandardOutput, false);
}

void open_unit(int number, const char *name, std::size_t name_length, OpenStatus status) {
  Unit *unit = unit_at(number);
  if (unit == nullptr)
    fatal(words::kOpen, words::kIllegalUnit);
  statement_state().unit = static_cast<std::int16_t>(number);
  // Before the new file is touched, so a failed close of the old one ends the run with no new file
  // created.
  close_unit(number);
  // Stored ahead of the open, since the failure report reads the name.
  unit->name = copy_name(name, name_length);

  int fd = status == OpenStatus::Old ? sys::open_existing_for_reading(unit->name)
                                     : sys::create_new_for_writing(unit->name);
  // A negative result is the errno negated.
  if (fd < 0) {
    const FailedOpen failed{unit->name, status, status == OpenStatus::New && fd == -EEXIST,
                            fd == -ENOENT};
    const ReportDetail detail{add_open_lines, &failed};
    if (failed.exists)
      fatal(words::kOpen, words::kNewFileExists, detail);
    fatal_system(words::kOpen, -fd, detail);
  }
  unit->connected = true;
  unit->owns_descriptor = true;
  unit->fd = fd;
  unit->readable = status == OpenStatus::Old;
  unit->writable = status == OpenStatus::New;
  unit->ready = unit->writable ? Unit::Ready::Write : Unit::Ready::Neither;
}

void close_unit(int number) {
  Unit *unit = unit_at(number);
  if (unit == nullptr)
    return;
  statement_state().unit = static_cast<std::int16_t>(number);
  if (unit->connected && unit->owns_descriptor) {
    // Unconnected first, and in that order for the signal handlers'
    // take_back_unfinished_writes and close_all_units, which read it: they
    // leave the descriptor alone from here on.
    unit->connected = false;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    int error = sys::close_fd(unit->fd);
    if (error != 0)
      fatal_system(words::kClose, error, records_detail(*unit));
  }
  // Comes after the close, whose failure report still needs the name and the record count.
  release(*unit);
}

int take_back_unfinished_write(const Unit &unit) {
  // With 240 bytes in ended records and 30 more put out by a WRITE under way, the file is cut to
  // 240.
  return unit.owns_descriptor ? sys::truncate_to(unit.fd, unit.bytes_written) : 0;
}

void take_back_unfinished_writes(const Unit *writing, long long written_end) {
  // With writing null, every connected writable unit is cut back.
  for (const Unit &unit : units)
    if (unit.connected && unit.writable &&
        !(&unit == writing && sys::file_position(unit.fd) == written_end))
      take_back_unfinished_write(unit);
}

int close_all_units() {
  int first_error = 0;
  // Names and buffers stay allocated, as free is not async-signal-safe.
  for (Unit &unit : units) {
    if (!unit.connected || !unit.owns_descriptor)
      continue;
    unit.connected = false;
    unit.ready = Unit::Ready::Neither;
    // Before the close, for a signal's handler that runs this again while
    // it closes: each descriptor is closed once.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    int error = sys::close_fd(unit.fd);
    // A failure does not stop the loop; the remaining files are still closed.
    if (first_error == 0)
      first_error = error;
  }
  return first_error;
}

} // namespace rt
