// The part of the system layer that is the same on every platform, built on
// each platform's write_all.
#include <cerrno>
#include <cstring>

#include "signal_numbers.h"
#include "system.h"

namespace rt::sys {

void write_error_text(const char *text, std::size_t length) {
  int saved = errno;
  write_all_without_pipe_signal(kStandardError, text, length);
  errno = saved;
}

void write_error_text(const char *text) { write_error_text(text, std::strlen(text)); }

const char *error_reason(int error) { return std::strerror(error); }

namespace {
SignalHandler handlers[kSignalCount];
} // namespace

void set_signal_handler(Signal signal, SignalHandler handler) {
  handlers[static_cast<int>(signal)] = handler;
}

void run_signal_handler(int number) {
  Signal signal = signal_of(number);
  handlers[static_cast<int>(signal)](signal);
}

} // namespace rt::sys
