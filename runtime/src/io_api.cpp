// The C entry points of the programs' I/O statements, over the unit table,
// the list reader and the record text.
#include <cstring>
#include <type_traits>

#include "io_api.h"

#include "fatal.h"
#include "input_fault.h"
#include "list_input.h"
#include "list_output.h"
#include "report_words.h"
#include "runtime.h"
#include "statement_state.h"
#include "system.h"
#include "units.h"

namespace {

using rt::ListError;
using rt::ReadStep;
namespace words = rt::words;

using Kind = rt::StatementState::Kind;

// The READ or WRITE under way: a statement runs from its start call to its
// end call, one at a time. Its unit and kind are the statement's state.
struct Transfer {
  long long flushed = 0; // bytes this WRITE put out before its end
  rt::ListReader reader;
};
Transfer transfer;
rt::Unit &unit_under_way() { return *rt::unit_at(rt::statement_state().unit); }
bool reading() { return rt::statement_state().last == Kind::Read; }

// The WRITE's text, apart from the rest: its address goes to the system's
// write, after which the compiler takes all that lies beside it as changed.
rt::RecordText record_text;

// Out of line, so that the fatal report's buffer and registers stay out of
// the inlined item reads.
[[noreturn, gnu::noinline, gnu::cold]] void fail_read(ListError error, ReadStep step) {
  rt::Unit &unit = unit_under_way();
  const words::FailureText text = words::failure_text(error, step, unit.input.error());
  const rt::InputFault fault{&unit.input,
                             unit.name != nullptr ? rt::full_name(unit) : words::kUnnamedFile,
                             error,
                             unit.reads,
                             transfer.reader.item_number(),
                             step,
                             transfer.reader.value_start(),
                             rt::input_changed(unit),
                             transfer.reader.spanned_read(unit.input),
                             transfer.reader.has_spanned_lines()};
  rt::fatal(text.context, text.reason, rt::input_fault_detail(fault));
}

// A unit that is not ready for the statement: it fails, or is a readable
// unit's first READ. Out of line, with the reports, which need the state.
[[gnu::noinline, gnu::cold]] void make_ready(rt::Unit *unit, rt::StatementState state) {
  rt::statement_state() = state;
  const bool reading = state.last == Kind::Read;
  const char *context = reading ? words::kReadStart : words::kWriteStart;
  if (unit == nullptr)
    rt::fatal(context, words::kIllegalUnit);
  if (!unit->connected)
    rt::fatal(context, words::kNotConnected);
  if (reading ? !unit->readable : !unit->writable)
    rt::fatal(context, reading ? words::kNotForReading : words::kNotForWriting);
  if (reading)
    rt::ready_for_reading(*unit);
}

void begin_transfer(const cilist *control, bool reading) {
  rt::Unit *unit = rt::unit_at(control->ciunit);
  // One store. A number outside the table, which the report does not
  // describe, as -1.
  const rt::StatementState state{static_cast<std::int16_t>(unit != nullptr ? control->ciunit : -1),
                                 reading ? Kind::Read : Kind::Write};
  if (unit == nullptr || unit->ready != (reading ? rt::Unit::Ready::Read : rt::Unit::Ready::Write))
      [[unlikely]]
    make_ready(unit, state);
  // After the call, which the compiler cannot see through: the statement's
  // items then find the kind in a register.
  rt::statement_state() = state;
}

// Out of line, as fail_read is. What this WRITE put in a file of the
// run-time's own is taken back, so that no record is left in part.
[[noreturn, gnu::noinline, gnu::cold]] void fail_write(const char *context, int error) {
  const rt::Unit &unit = unit_under_way();
  rt::fatal_write(context, error, rt::take_back_unfinished_write(unit), rt::records_detail(unit));
}

// The rest of a write that took part of the text or failed, out of line
// and from memory, so that the common write keeps nothing for after it.
// Gives the text's length: all of it went out.
[[gnu::noinline, gnu::cold]] long finish_write(const char *context, long put) {
  const rt::RecordText &record = record_text;
  const int error = rt::sys::write_rest(unit_under_way().fd, record.text(), record.length(), put);
  if (error != 0)
    fail_write(context, error);
  return static_cast<long>(record.length());
}

// Writes out the text built so far; at the WRITE's end, the unit counts
// it all, and the record. Inline: it runs once a record, where a call's
// cost shows in bench/run.
[[gnu::always_inline]] inline void write_out(const char *context, bool ends_write) {
  rt::Unit &unit = unit_under_way();
  rt::RecordText &record = record_text;
  const rt::sys::WriteGate gate;
  // Read before the write, which the compiler takes to change it: on the
  // common path the compiler knows it is 0.
  const long long flushed = transfer.flushed;
  long put = rt::sys::write_once(unit.fd, record.text(), record.length());
  // The length read again rather than kept across the call in a register
  // that the call must save; once all is out, what went out counts.
  if (put != static_cast<long>(record.length())) [[unlikely]]
    put = finish_write(context, put);
  if (ends_write) {
    // The text stays until the next WRITE begins: see
    // take_back_partial_records.
    rt::set_bytes_written(unit, unit.bytes_written + flushed + put);
    ++unit.records_written;
  } else {
    transfer.flushed = flushed + put;
    record.clear_text();
  }
}

// One function for each item type, with the reader's short path, the
// tokeniser's and the conversion's inlined in it: each saves only the
// registers that its type needs. The item is read in place, as the
// program's variable of that type that it is: the short path then stores
// it once, and only the general path reads the value that a null keeps.
template <typename Value, ListError (rt::ListReader::*read)(Value &)>
void read_item(char *address) {
  static_assert(std::is_same_v<Value, integer> || std::is_same_v<Value, real>,
                "the program's variable is of the type the reader stores in place");
  const ListError error = (transfer.reader.*read)(*reinterpret_cast<Value *>(address));
  if (error != ListError::None)
    fail_read(error, ReadStep::ListIn);
}

// Any item, at any point of the record: out of line, with the rare piece
// of a WRITE longer than the record buffer.
[[gnu::noinline]] void write_any_item(ftnint type, const char *address) {
  rt::RecordText &record = record_text;
  if (!record.has_room()) [[unlikely]]
    write_out(words::kListOut, false);
  char *slot = record.item_slot();
  std::size_t length;
  if (type == TYINT) {
    std::int32_t value;
    std::memcpy(&value, address, sizeof value);
    length = rt::format_integer(value, slot);
  } else {
    float value;
    std::memcpy(&value, address, sizeof value);
    length = rt::format_real(value, slot);
  }
  record.add_item(length);
}

// A real with room for it, the common item, takes a path of its own: with
// the rest out of line, it needs no registers that a call must save.
void write_item(ftnint type, const char *address) {
  rt::RecordText &record = record_text;
  if (type != TYREAL || !record.has_room()) [[unlikely]]
    return write_any_item(type, address);
  float value;
  std::memcpy(&value, address, sizeof value);
  record.add_formatted([value](char *slot) { return rt::format_real(value, slot); });
}

} // namespace

void rt::take_back_partial_records() {
  // A WRITE at its end whose text is all out keeps it: its file ends where
  // the text does. Once the unit has counted it, the text, which stays,
  // ends past the file, which ends at bytes_written: nothing is cut either
  // way.
  const rt::RecordText &record = record_text;
  const rt::StatementState state = rt::statement_state();
  const rt::Unit *writing =
      state.last == Kind::Write && record.ended() ? rt::unit_at(state.unit) : nullptr;
  const long long end = writing == nullptr ? 0
                                           : writing->bytes_written + transfer.flushed +
                                                 static_cast<long long>(record.length());
  rt::take_back_unfinished_writes(writing, end);
}

extern "C" {

integer f_open(const olist *control) {
  char first = control->osta != nullptr ? control->osta[0] : '\0';
  rt::OpenStatus status;
  if (first == 'o' || first == 'O')
    status = rt::OpenStatus::Old;
  else if (first == 'n' || first == 'N')
    status = rt::OpenStatus::New;
  else
    rt::fatal(words::kOpen, words::kBadStatus);
  std::size_t length = control->ofnmlen > 0 ? static_cast<std::size_t>(control->ofnmlen) : 0;
  rt::open_unit(control->ounit, control->ofnm, length, status);
  // Its READs count from 1 again.
  transfer.reader.forget_spanned_read(rt::unit_at(control->ounit)->input);
  return 0;
}

integer f_clos(const cllist *control) {
  rt::close_unit(control->cunit);
  return 0;
}

integer s_rsle(const cilist *control) {
  begin_transfer(control, true);
  rt::Unit &unit = unit_under_way();
  ++unit.reads;
  ListError error = transfer.reader.begin(unit.input);
  if (error != ListError::None)
    fail_read(error, ReadStep::Start);
  return 0;
}

integer e_rsle(void) {
  ListError error = transfer.reader.end();
  if (error != ListError::None)
    fail_read(error, ReadStep::End);
  return 0;
}

integer s_wsle(const cilist *control) {
  begin_transfer(control, false);
  record_text.clear();
  transfer.flushed = 0;
  return 0;
}

integer e_wsle(void) {
  record_text.end_record();
  write_out(words::kWriteEnd, true);
  return 0;
}

integer do_lio(const ftnint *type, const ftnint *count, char *address, ftnlen length) {
  if ((*type != TYINT && *type != TYREAL) || length != 4)
    rt::fatal(words::kItemTransfer, words::kUnsupportedItem);
  for (ftnint i = 0; i < *count; ++i, address += length) {
    if (reading())
      *type == TYINT ? read_item<std::int32_t, &rt::ListReader::read_integer>(address)
                     : read_item<float, &rt::ListReader::read_real>(address);
    else
      write_item(*type, address);
  }
  return 0;
}

} // extern "C"
