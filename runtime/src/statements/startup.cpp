// Start-up, the end of a run, and the signals that end one early.
#include "statements/startup.h"

#include "fatal/fatal.h"
#include "runtime.h"
#include "statements/io_api.h"
#include "system/system.h"
#include "units/units.h"
#include "words/report_words.h"

namespace {

using rt::sys::Signal;

// Recorded for the run-time; the programs take no arguments.
int argument_count = 0;
char **argument_vector = nullptr;

rt::StopHandler stop_handler = nullptr;

// Before any signal's end. The part of a record that the WRITE under way
// put out is taken back first, so that the files end at a whole record
// however the run ends; a fault's report under way keeps its end, since
// the fault came first.
void before_any_signal_end() {
  rt::take_back_partial_records();
  rt::end_any_report_under_way();
}

// Async-signal-safe: lseek(2), ftruncate(2), poll(2), write(2), close(2),
// then _exit or abort.
void on_signal(Signal signal) {
  before_any_signal_end();
  rt::sys::write_error_text_if_room(rt::words::signal_report(signal));
  rt::close_all_units();
  if (signal == Signal::Interrupt || signal == Signal::Terminate)
    rt::sys::exit_immediately(1);
  rt::sys::restore_default_action(Signal::Abort);
  rt::sys::abort_process();
}

} // namespace

void rt::set_stop_handler(StopHandler handler) { stop_handler = handler; }

extern "C" {

void f_setarg(int argc, char **argv) {
  argument_count = argc;
  argument_vector = argv;
}

void f_setsig(void) {
  // A signal that whoever started the program ignores stays ignored: a
  // caller that shields a run from an interrupt or a termination request
  // (trap '' INT TERM) keeps it running.
  rt::sys::catch_signal(Signal::FloatingPoint, on_signal);
  rt::sys::catch_signal(Signal::Abort, on_signal);
  rt::sys::catch_signal(Signal::Interrupt, on_signal);
  rt::sys::catch_signal(Signal::Terminate, on_signal);
  // The rest end the process as they always did, unreported, but leave no
  // part of a record either: a hang-up when the terminal closes, say.
  rt::sys::catch_default_ending_signals(before_any_signal_end);
  // A write past a file-size limit must fail like any other, so that the
  // part of its record is taken back and the report says why.
  rt::sys::fail_writes_past_size_limit();
}

void f_init(void) {
  rt::connect_standard_units();
  rt::set_unit_table({rt::describe_unit, rt::close_all_units});
}

void f_exit(void) {
  int error = rt::close_all_units();
  if (error != 0)
    rt::fatal_system(rt::words::kClose, error);
}

int s_stop(const char *message, ftnlen length) {
  if (length > 0) {
    rt::sys::write_error_text(rt::words::kStop);
    rt::sys::write_error_text(message, static_cast<std::size_t>(length));
    rt::sys::write_error_text("\n");
  }
  if (stop_handler != nullptr)
    stop_handler();
  rt::sys::exit_process(0);
}

} // extern "C"
