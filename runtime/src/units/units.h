// The unit table: which numbered units are connected to which files.
#ifndef RUNTIME_UNITS_H
#define RUNTIME_UNITS_H

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "fatal/fatal.h"
#include "stream/input_stream.h"

namespace rt {

inline constexpr int kUnitCount = 100;
static_assert(kUnitCount - 1 <= INT16_MAX,
              "the statement's state holds a unit's number in 16 bits");

// A power of two in size, so that finding a unit in the table is a shift.
struct alignas(128) Unit {
  bool connected = false;
  bool owns_descriptor = false; // false for the standard units
  // Bits, so that with the byte below a unit stays within 128 bytes.
  bool readable : 1 = false;
  bool writable : 1 = false;
  // The statement the unit takes as it is: a READ once it is connected,
  // readable and its input set up, a WRITE once it is connected and
  // writable. One byte for a statement's start to test; this file keeps it
  // wherever those change.
  enum class Ready : unsigned char { Neither, Read, Write };
  Ready ready = Ready::Neither;
  int fd = -1;
  char *name = nullptr; // kept after a failed OPEN, for the report
  char *input_buffer = nullptr;
  InputStream input;
  // The file's length as the WRITEs that ended left it: whole records. A
  // WRITE under way counts its bytes apart until its end. A signal's
  // handler reads it: set through set_bytes_written alone.
  alignas(std::atomic_ref<long long>::required_alignment) long long bytes_written = 0;
  // Apart, so that the compiler does not add the WRITE's two counts as one
  // vector, which takes more instructions.
  long long reads = 0;           // READs begun on it
  long long records_written = 0; // whole records
};
static_assert(sizeof(Unit) == 128,
              "a unit that outgrows 128 bytes doubles the table and its index");
static_assert(offsetof(Unit, records_written) != offsetof(Unit, bytes_written) + sizeof(long long),
              "a WRITE's two counts apart");

// In one access, where a 32-bit target would store the two halves apart: a
// signal between them would make the take-back cut the file at a length
// that is neither.
inline void set_bytes_written(Unit &unit, long long length) {
  static_assert(std::atomic_ref<long long>::is_always_lock_free);
  std::atomic_ref(unit.bytes_written).store(length, std::memory_order_relaxed);
}

// Null for a number outside the table.
Unit *unit_at(int number);

// For the fatal report: false for a number outside the table; else sets
// name to the unit's file name, null when it has none.
bool describe_unit(int number, const char **name);

// Makes a connected, readable unit ready for READs: its buffered input is
// set up on the first, and the version of its file noted.
void ready_for_reading(Unit &unit);
// For a report: whether the unit's file is not the version its first READ
// found (size, time of its last change), so that its bytes may not be
// those read. From then on its input reads back only from its buffer.
bool input_changed(Unit &unit);

// The unit's file by its full path, as a report names it (the programs
// work wherever they start), or its name where that cannot be had; null
// for a unit without a name. Good until the next call.
const char *full_name(const Unit &unit);

// The report's line after a failed write or close of unit: how many whole
// records its file holds.
ReportDetail records_detail(const Unit &unit);

// Units 0, 5 and 6: standard error, input and output.
void connect_standard_units();

enum class OpenStatus { Old, New };
// Failures end the process through the fatal report.
void open_unit(int number, const char *name, std::size_t name_length, OpenStatus status);
void close_unit(int number);

// Cuts a file of the run-time's own back to bytes_written, taking back
// what a WRITE under way put out; nothing for a standard unit. 0, or
// errno. Async-signal-safe.
int take_back_unfinished_write(const Unit &unit);
// The same for every file the run-time writes, before a signal ends the
// run, but for a WRITE that has put out all its text: writing's file then
// ends at written_end, and keeps it.
void take_back_unfinished_writes(const Unit *writing, long long written_end);

// Closes every file the run-time opened; the standard units stay as they
// are. Idempotent and async-signal-safe. Returns the first close error.
int close_all_units();

} // namespace rt

#endif
